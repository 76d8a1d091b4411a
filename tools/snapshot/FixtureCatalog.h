#pragma once

#include "catalog/ChannelCatalog.h"

namespace vavu {

// A catalog of twenty channels in four categories (Vietnamese names, a long
// name, an empty short name, an empty description), for screenshots and
// benchmarks that must not depend on the JSON parser or on the shipped list.
ChannelCatalog fixture_catalog();

} // namespace vavu
