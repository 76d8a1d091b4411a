#pragma once

#include "base/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace vavu {

// What happens to one channel of a list being pruned.
enum class ChannelFate {
    Keep,
    Promote, // keep, with its working fallbackUrl as streamUrl
    Drop,
};

// Edits a valid catalog text: removes the dropped channels and copies the
// fallbackUrl value over streamUrl for promoted ones. Every other byte (key
// order, unknown keys, indentation, version fields) stays as it was, in the
// object and in the positional form. `fates` has one entry per channel, in
// list order; fails when it does not match the text.
Result<std::string> prune_catalog_text(std::string_view text,
                                       const std::vector<ChannelFate>& fates);

} // namespace vavu
