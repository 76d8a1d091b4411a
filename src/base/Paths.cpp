/*
 * Thin stat and unlink wrappers; stat follows links, so a dangling link reads as absent.
 */
#include "base/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vavu {

bool path_exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

void remove_quietly(const std::string& path) {
    (void)::unlink(path.c_str());
}

} // namespace vavu
