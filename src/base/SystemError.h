#pragma once

#include <string>

namespace vavu {

// A system error as every error text of the program words it:
// "No such file or directory (os error 2)".
std::string os_error_text(int error);

} // namespace vavu
