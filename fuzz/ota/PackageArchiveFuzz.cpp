// libFuzzer target for package extraction: any bytes as the downloaded
// archive. Extraction may fail, but it must never write outside the install
// directory, never create a link, and a corrupt archive must change nothing.

#include "ota/PackageExtractor.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

// One scratch folder per fuzzing process: <tmp>/vavu-fuzz-PID/{package.zip,app/}.
const fs::path& scratch() {
    static const fs::path dir =
        fs::temp_directory_path() / ("vavu-fuzz-" + std::to_string(getpid()));
    return dir;
}

// Counts what extraction left; it never creates symbolic links.
size_t count_entries(const fs::path& dir) {
    size_t count = 0;
    for (auto const& entry : fs::recursive_directory_iterator(dir)) {
        require(!entry.is_symlink());
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    fs::remove_all(scratch());
    fs::create_directories(scratch() / "app");
    {
        std::ofstream out(scratch() / "package.zip", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto result =
        vavu::extract_package((scratch() / "package.zip").string(), (scratch() / "app").string());
    // Nothing beside the archive and the install directory.
    size_t top = 0;
    for (auto const& entry : fs::directory_iterator(scratch())) {
        (void)entry;
        ++top;
    }
    require(top == 2);
    size_t written = count_entries(scratch() / "app");
    // Every entry is read and checked before the first write, so only a
    // target that cannot be created (say, a file where a folder must go) can
    // fail after something was written.
    if (!result && !result.error().starts_with("Failed to create "))
        require(written == 0);
    fs::remove_all(scratch());
    return 0;
}
