#include "base/TextFile.h"

#include "base/SystemError.h"
#include "base/Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vavu {

Result<std::string> read_text_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failure(os_error_text(errno));
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int code = errno;
            ::close(fd);
            return failure(os_error_text(code));
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (!is_valid_utf8(text))
        return failure("stream did not contain valid UTF-8");
    return text;
}

} // namespace vavu
