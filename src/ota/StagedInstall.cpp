#include "ota/StagedInstall.h"

#include "base/SystemError.h"
#include "base/TemporaryFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {

StagedInstall::StagedInstall(std::string install_dir) : m_install_dir(std::move(install_dir)) {}

StagedInstall::~StagedInstall() {
    for (size_t i = m_moved; i < m_staged.size(); ++i)
        unlink(m_staged[i].temporary.c_str());
    // Deepest first; a folder that now holds installed files stays.
    for (auto folder = m_created_folders.rbegin(); folder != m_created_folders.rend(); ++folder)
        rmdir(folder->c_str());
}

void StagedInstall::create_folder(const std::string& dir) {
    auto make = [this](const std::string& path) {
        if (mkdir(path.c_str(), 0777) == 0)
            m_created_folders.push_back(path);
    };
    for (size_t slash = dir.find('/', m_install_dir.size() + 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1))
        make(dir.substr(0, slash));
    make(dir);
}

Result<void> StagedInstall::check_target(const std::string& target) const {
    // A file staged earlier at one of this target's folders would have to
    // become a folder after the swap.
    for (size_t slash = target.find('/', m_install_dir.size() + 1); slash != std::string::npos;
         slash = target.find('/', slash + 1)) {
        if (m_targets.contains(target.substr(0, slash)))
            return failure(os_error_text(ENOTDIR));
    }
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? failure(os_error_text(EISDIR)) : Result<void>{};
    // Too long, or under something that is not a folder: the rename would be
    // refused the same way.
    if (errno != ENOENT)
        return failure(os_error_text(errno));
    return {};
}

Result<int> StagedInstall::stage_file(const std::string& target) {
    if (auto usable = check_target(target); !usable)
        return failure(usable.error());
    auto file = create_temporary_file(folder_of(target));
    if (!file)
        return failure(file.error());
    m_staged.push_back({std::move(file->path), target});
    m_targets.insert(target);
    return file->fd;
}

Result<void> StagedInstall::commit() {
    for (; m_moved < m_staged.size(); ++m_moved) {
        auto const& file = m_staged[m_moved];
        if (rename(file.temporary.c_str(), file.target.c_str()) != 0)
            return failure("Failed to create " + file.target + ": " + os_error_text(errno));
    }
    m_created_folders.clear(); // installed, empty ones included
    return {};
}

} // namespace vavu
