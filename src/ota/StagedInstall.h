#pragma once

#include "base/Result.h"

#include <set>
#include <string>
#include <vector>

namespace vavu {

// The new files of one installation, written beside their targets under
// short temporary names and moved over them only once every file is
// complete, so a failure part-way (disk full, a name the file system refuses,
// a file where a folder is needed) never leaves a mix of old and new files.
//
// Until commit() the install directory holds exactly its old files: dropping
// a StagedInstall that was not committed removes every staged file and every
// folder it created. The swap itself is one rename per file; every reason a
// rename could be refused that can be seen in advance (a folder at the
// target, a name too long, a parent that is not a folder, two entries
// needing one path as a file and as a folder) fails stage_file instead.
class StagedInstall {
  public:
    explicit StagedInstall(std::string install_dir);
    ~StagedInstall();
    StagedInstall(const StagedInstall&) = delete;
    StagedInstall& operator=(const StagedInstall&) = delete;

    // Creates `dir` and its missing parents below the install directory
    // (0777 before the umask). Failures are left for stage_file to report.
    void create_folder(const std::string& dir);

    // A new empty file (0666 before the umask) that replaces `target` on
    // commit; the caller writes and closes the descriptor. Fails with the
    // system's error text when the target could not be replaced.
    Result<int> stage_file(const std::string& target);

    // Moves every staged file over its target, in staging order. Fails with
    // "Failed to create {target}: {error}" if a rename is refused.
    Result<void> commit();

  private:
    struct Staged {
        std::string temporary;
        std::string target;
    };

    Result<void> check_target(const std::string& target) const;

    std::string m_install_dir;
    std::vector<Staged> m_staged;
    std::set<std::string> m_targets;
    std::vector<std::string> m_created_folders;
    size_t m_moved = 0;
};

} // namespace vavu
