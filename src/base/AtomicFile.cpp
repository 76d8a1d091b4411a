#include "base/AtomicFile.h"

#include "base/SystemError.h"
#include "base/TemporaryFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {

namespace {

// Link hops followed before giving up, as the kernel does for a path.
constexpr int k_max_link_hops = 40;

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

// Writes, flushes and closes `fd`; the error of the first step that failed.
Result<void> fill_and_close(int fd, std::string_view bytes, const struct stat* keep_mode) {
    bool ok = write_all(fd, bytes) && (!keep_mode || fchmod(fd, keep_mode->st_mode & 07777) == 0) &&
              fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok)
        return failure(os_error_text(error));
    return {};
}

Result<void> replace_through(TemporaryFile temp, const std::string& path, std::string_view bytes) {
    struct stat old_stat {};
    bool had_old = stat(path.c_str(), &old_stat) == 0 && S_ISREG(old_stat.st_mode);
    auto written = fill_and_close(temp.fd, bytes, had_old ? &old_stat : nullptr);
    if (written && rename(temp.path.c_str(), path.c_str()) != 0)
        written = failure(os_error_text(errno));
    if (!written)
        unlink(temp.path.c_str());
    return written;
}

// Where a chain of symbolic links starting at `path` ends; `path` itself when
// it is no link (or does not exist).
Result<std::string> final_link_target(std::string path) {
    for (int hop = 0; hop < k_max_link_hops; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char buffer[PATH_MAX];
        ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
        if (length < 0)
            return failure(os_error_text(errno));
        if (static_cast<size_t>(length) == sizeof buffer)
            return failure(os_error_text(ENAMETOOLONG));
        std::string link(buffer, static_cast<size_t>(length));
        path = link.starts_with('/') ? link : folder_of(path) + "/" + link;
    }
    return failure(os_error_text(ELOOP));
}

// Only an existing regular file: opening without blocking keeps a FIFO at
// the path from stalling the caller.
Result<void> rewrite_in_place(const std::string& path, std::string_view bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(os_error_text(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return failure(os_error_text(EINVAL));
    }
    return fill_and_close(fd, bytes, nullptr);
}

bool folder_refuses_new_files(const std::string& folder) {
    if (access(folder.c_str(), W_OK) == 0)
        return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

} // namespace

Result<void> write_file_atomically(const std::string& path, std::string_view bytes) {
    auto temp = create_temporary_file(folder_of(path));
    if (!temp)
        return failure(temp.error());
    return replace_through(std::move(*temp), path, bytes);
}

Result<void> save_user_file(const std::string& path, std::string_view bytes) {
    auto target = final_link_target(path);
    if (!target)
        return failure(target.error());
    const std::string folder = folder_of(*target);
    auto temp = create_temporary_file(folder);
    if (temp)
        return replace_through(std::move(*temp), *target, bytes);
    // Only a folder that refuses new files justifies the in-place rewrite:
    // after any other failure (a full card, an I/O error) truncating the only
    // copy could lose it.
    if (!folder_refuses_new_files(folder))
        return failure(temp.error());
    if (auto in_place = rewrite_in_place(*target, bytes))
        return in_place;
    return failure(temp.error());
}

} // namespace vavu
