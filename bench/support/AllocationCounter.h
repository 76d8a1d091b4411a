#pragma once

#include <cstdint>

namespace vavu::bench {

// Number of global operator new calls so far in this process. Linking this
// replaces operator new/delete for the whole benchmark binary, so "no heap
// allocation in a steady-state frame" can be measured rather than assumed.
std::uint64_t heap_allocations();

} // namespace vavu::bench
