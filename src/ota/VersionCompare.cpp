/*
 * Turns dotted version texts into lists of numbers and compares those lists, so ordering follows
 * numeric value and not text order: "1.10" is newer than "1.9".
 */
#include "ota/VersionCompare.h"

#include <algorithm>
#include <optional>

namespace vavu {

namespace {

std::optional<std::uint32_t> leading_number(std::string_view part) {
    std::uint64_t value = 0;
    size_t digits = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after every digit keeps the value within 64 bits; "4294967296" passes
        // UINT32_MAX here and the whole part is dropped.
        if (value > UINT32_MAX)
            return std::nullopt;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::vector<std::uint32_t> version_numbers(std::string_view text) {
    std::vector<std::uint32_t> numbers;
    while (true) {
        size_t dot = text.find('.');
        if (auto number = leading_number(text.substr(0, dot)))
            numbers.push_back(*number);
        if (dot == std::string_view::npos)
            return numbers;
        // A trailing dot leaves an empty last part, which yields no number: "1.2." gives 1, 2.
        text.remove_prefix(dot + 1);
    }
}

bool is_newer_version(std::string_view offered, std::string_view current) {
    while (!offered.empty() && offered.front() == 'v')
        offered.remove_prefix(1);
    auto remote = version_numbers(offered);
    auto local = version_numbers(current);
    // True when local sorts before remote: current "1.2", [1,2], against offered "v1.2.1",
    // [1,2,1], is newer because the shorter prefix sorts first.
    return std::lexicographical_compare(local.begin(), local.end(), remote.begin(), remote.end());
}

} // namespace vavu
