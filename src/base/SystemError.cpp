/*
 * Formats an errno value as its strerror message followed by the number.
 */
#include "base/SystemError.h"

#include <cstring>

namespace vavu {

std::string os_error_text(int error) {
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

} // namespace vavu
