#pragma once

#include "base/Result.h"

#include <string>

namespace vavu {

// Copy buffer for one entry: extraction memory does not grow with the package.
inline constexpr size_t k_extract_buffer_size = 8192;

// Extracts the ZIP archive at `archive_path` into `install_dir` (which must
// exist).
//
// Entries are taken by index in central-directory order. Names that hold a
// NUL byte, are unsafe or are empty after the leading "va-vu" folder is
// removed are skipped (see package_relative_path). Directory entries become
// directories (0777 before the umask). Each file is written to a new file
// (0666 before the umask; 0755 for "/bin/" or ".sh" targets), so a running
// program keeps its open copy. Only stored and deflated, unencrypted entries
// are accepted. Stored permission bits, times and symbolic links are not
// applied: a link entry becomes a plain file.
//
// All or nothing: every entry is decompressed and CRC-checked once before
// anything is written; then every file is staged beside its target and only
// when all are complete are they renamed into place (see StagedInstall). Any
// failure before that swap leaves the install directory as it was, with no
// staged file or new folder left behind.
// Error texts: "Failed to open downloaded archive: ...", "Corrupt zip
// archive: ...", "Failed to read archive entry: ...", "Failed to create
// {target}: ...", "Failed to extract {target}: ...".
Result<void> extract_package(const std::string& archive_path, const std::string& install_dir);

} // namespace vavu
