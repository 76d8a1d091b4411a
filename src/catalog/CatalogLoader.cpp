#include "catalog/CatalogLoader.h"

#include "base/Log.h"
#include "catalog/CatalogParser.h"
#include "catalog/JsonText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {

namespace {

std::string os_error(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::string choose_path(const CatalogSources& sources) {
    struct stat info {};
    for (const auto& candidate : sources.candidates) {
        if (::stat(candidate.c_str(), &info) == 0)
            return candidate;
    }
    return sources.last_resort;
}

Result<ChannelCatalog> read_catalog(const std::string& path) {
    auto text = read_text_file(path);
    if (!text)
        return failure(text.error());
    return parse_catalog(*text);
}

} // namespace

Result<std::string> read_text_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failure(os_error(errno));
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
            return failure(os_error(code));
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (!json::detail::is_valid_utf8(text))
        return failure("stream did not contain valid UTF-8");
    return text;
}

LoadedCatalog load_catalog(const CatalogSources& sources) {
    std::string path = choose_path(sources);
    if (auto catalog = read_catalog(path)) {
        log_line("[Catalog] Loaded " + std::to_string(catalog->channels.size()) +
                 " channels from " + path);
        return {std::move(*catalog), std::move(path)};
    }
    log_line("[Catalog] File not found or invalid, using built-in default channels");
    auto embedded = parse_catalog(sources.embedded_text);
    if (!embedded)
        fatal("Invalid embedded channels.json: " + embedded.error());
    return {std::move(*embedded), std::move(path)};
}

} // namespace vavu
