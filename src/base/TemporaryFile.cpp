/*
 * Creates a new file under a random name in a given folder, and gives the folder part of a path.
 * Each name comes from one 64-bit word taken from the kernel's random source or, when that is not
 * ready, from a clock, process and counter mix. create_temporary_file tries fresh names until an
 * exclusive create succeeds, an error other than a name clash occurs, or the attempt limit runs
 * out.
 */
#include "base/TemporaryFile.h"

#include "base/SystemError.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace vavu {

namespace {

// Only name clashes (EEXIST) are retried; after this many in a row, creation gives up with the
// EEXIST text.
constexpr int k_max_attempts = 100;
constexpr char k_name_letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// A mix of the clock, the process and a counter, for the rare system whose
// random source is not ready yet.
std::uint64_t fallback_random() {
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(now.tv_sec) << 32) ^
                      (static_cast<std::uint64_t>(getpid()) << 16) ^ counter.fetch_add(1);
    // splitmix64 finaliser
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

std::uint64_t random_word() {
    std::uint64_t word = 0;
    // GRND_NONBLOCK makes getrandom fail instead of waiting while the pool is not initialised; a
    // short read also falls back.
    if (getrandom(&word, sizeof word, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof word))
        return word;
    return fallback_random();
}

std::string random_name() {
    std::string name = ".va-vu-";
    std::uint64_t bits = random_word();
    // sizeof counts the literal's terminating NUL, so the divisor is 62 and each letter is the
    // next base-62 digit of the word. For example, bits 125 gives 125 % 62 = 1 ('b'), then 2
    // ('c'), then 'a' for the rest.
    for (int i = 0; i < 6; ++i, bits /= sizeof k_name_letters - 1)
        name += k_name_letters[bits % (sizeof k_name_letters - 1)];
    return name;
}

} // namespace

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

Result<TemporaryFile> create_temporary_file(const std::string& dir, mode_t mode) {
    std::string prefix = dir.ends_with('/') ? dir : dir + "/";
    for (int attempt = 0; attempt < k_max_attempts; ++attempt) {
        std::string path = prefix + random_name();
        // O_CREAT with O_EXCL fails with EEXIST on any existing entry, a symbolic link included,
        // so only a file made by this call is opened.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return TemporaryFile{fd, std::move(path)};
        if (errno != EEXIST)
            return failure(os_error_text(errno));
    }
    return failure(os_error_text(EEXIST));
}

} // namespace vavu
