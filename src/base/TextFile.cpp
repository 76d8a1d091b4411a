/*
 * Reads a file whole as UTF-8 text under a size limit. read_text_file opens the file without
 * blocking, and regular_file_size rejects anything but a regular file within the limit before any
 * byte is read. read_all then reads to end of file. The descriptor is closed on every path before
 * the text is validated.
 */
#include "base/TextFile.h"

#include "base/SystemError.h"
#include "base/Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {

namespace {

// The file's size when it is a regular file of at most `max_bytes`.
Result<size_t> regular_file_size(int fd, size_t max_bytes) {
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return failure(os_error_text(errno));
    if (S_ISDIR(info.st_mode))
        return failure(os_error_text(EISDIR));
    if (!S_ISREG(info.st_mode))
        return failure(os_error_text(EINVAL));
    // The comparison is done in unsigned long long, so a file larger than size_t can hold is still
    // caught.
    if (static_cast<unsigned long long>(info.st_size) > max_bytes)
        return failure(os_error_text(EFBIG));
    return static_cast<size_t>(info.st_size);
}

// Reads to the end, but never more than `max_bytes`: the file may grow
// after it was measured.
Result<std::string> read_all(int fd, size_t expected, size_t max_bytes) {
    std::string text;
    text.reserve(expected);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return text;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failure(os_error_text(errno));
        // Written as a subtraction so the check cannot overflow; text.size() never exceeds
        // max_bytes, so the difference never goes below zero.
        if (static_cast<size_t>(got) > max_bytes - text.size())
            return failure(os_error_text(EFBIG));
        text.append(buffer, static_cast<size_t>(got));
    }
}

} // namespace

Result<std::string> read_text_file(const std::string& path, size_t max_bytes) {
    // O_NONBLOCK keeps open from waiting for a writer when a FIFO sits at the path.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(os_error_text(errno));
    auto size = regular_file_size(fd, max_bytes);
    // A size error is carried over as the read result, so the single close below covers both
    // outcomes.
    auto text = size ? read_all(fd, *size, max_bytes) : Result<std::string>(failure(size.error()));
    ::close(fd);
    if (!text)
        return text;
    if (!is_valid_utf8(*text))
        return failure("stream did not contain valid UTF-8");
    return text;
}

} // namespace vavu
