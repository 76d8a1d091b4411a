/*
 * Hashes strings by mixing a per-process random seed into std::hash.
 */
#include "catalog/FavoritesSet.h"

#include <random>

namespace vavu {

namespace {
size_t process_seed() {
    // Computed once, on first use, from two random_device draws.
    static const size_t seed = [] {
        std::random_device device;
        return (static_cast<size_t>(device()) << 32) ^ device();
    }();
    return seed;
}
} // namespace

size_t SeededStringHash::operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text) ^ (process_seed() * 0x9E3779B97F4A7C15ull);
}

} // namespace vavu
