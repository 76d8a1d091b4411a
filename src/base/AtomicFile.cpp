#include "base/AtomicFile.h"

#include "base/SystemError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {

namespace {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string temporary_path_for(const std::string& path) {
    return path + ".tmp-" + std::to_string(getpid());
}

} // namespace

Result<void> write_file_atomically(const std::string& path, std::string_view bytes) {
    struct stat old_stat {};
    bool had_old = stat(path.c_str(), &old_stat) == 0 && S_ISREG(old_stat.st_mode);
    std::string temp = temporary_path_for(path);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(os_error_text(errno));
    bool ok = write_all(fd, bytes) && (!had_old || fchmod(fd, old_stat.st_mode & 07777) == 0) &&
              fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return failure(os_error_text(error));
    }
    return {};
}

} // namespace vavu
