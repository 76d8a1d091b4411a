#pragma once

#include "base/Result.h"

#include <string>
#include <sys/types.h>

namespace vavu {

// A new file that nobody else can have prepared: created exclusively under a
// short unpredictable name (".va-vu-" and six random letters or digits) in
// its folder. An existing file or a symbolic link planted at the name makes
// the creation pick another name, never open it, so a shared folder such as
// /tmp cannot redirect the write elsewhere. The short name leaves room for
// any legal target name beside it.
struct TemporaryFile {
    int fd = -1;
    std::string path;
};

// Creates the file in `dir` with `mode` less the umask. The caller owns the
// descriptor and removes the file when it does not rename it into place.
// Fails with the system's error text (for example a folder that takes no new
// files).
Result<TemporaryFile> create_temporary_file(const std::string& dir, mode_t mode = 0666);

// The folder part of `path` ("." for a bare name, "/" for a file in the root),
// where a temporary file for it must go so a rename can replace it.
std::string folder_of(const std::string& path);

} // namespace vavu
