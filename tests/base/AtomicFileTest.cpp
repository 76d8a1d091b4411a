// Crash-safe replacement of files in shared folders: the temporary file can
// be neither predicted nor prepared by someone else, and nothing of it stays.
#include "base/AtomicFile.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {
namespace {

using test::read_file_or_empty;
using test::TempDir;
using test::write_file;

// umask() gives the old mask only by setting a new one, so the mask is read by setting 0 and at
// once restoring what came back.
mode_t current_umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Sorted so that comparisons do not depend on the order in which the directory iterator yields
// entries.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// lstat rather than stat, so a symlink at the path counts as not a regular file instead of being
// judged by its target.
bool is_regular_file(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TEST(AtomicFile, LinksPlantedAtTheOldTemporaryNamesAreNeverFollowed) {
    TempDir shared, elsewhere;
    std::string target = shared.file("state.json");
    std::string victim = elsewhere.file("victim");
    write_file(victim, "precious");
    // The names the previous scheme used, and a link to a missing file.
    std::string pid = std::to_string(getpid());
    // The first link points at a file whose content must survive, and the second at a path that
    // must never come into existence.
    symlink(victim.c_str(), (target + ".tmp-" + pid).c_str());
    symlink(elsewhere.file("new").c_str(), (target + ".tmp").c_str());

    ASSERT_TRUE(write_file_atomically(target, "record"));
    EXPECT_EQ(read_file_or_empty(victim), "precious");
    EXPECT_FALSE(test::file_exists(elsewhere.file("new")));
    EXPECT_TRUE(is_regular_file(target));
    EXPECT_EQ(read_file_or_empty(target), "record");
    // Both links are still there beside the new file, so the write neither wrote through them nor
    // removed them.
    EXPECT_EQ(names_in(shared.path()),
              (std::vector<std::string>{"state.json", "state.json.tmp", "state.json.tmp-" + pid}));
}

TEST(AtomicFile, ALinkAtThePathIsReplacedNotFollowed) {
    TempDir shared, elsewhere;
    std::string victim = elsewhere.file("victim");
    write_file(victim, "precious");
    symlink(victim.c_str(), shared.file("state.json").c_str());
    ASSERT_TRUE(write_file_atomically(shared.file("state.json"), "record"));
    EXPECT_EQ(read_file_or_empty(victim), "precious");
    EXPECT_TRUE(is_regular_file(shared.file("state.json")));
}

TEST(AtomicFile, ModesAndNamesAsAnInPlaceWriteWouldLeaveThem) {
    TempDir dir;
    // The longest legal name still leaves room for the temporary beside it.
    std::string long_name = dir.file(std::string(250, 'n'));
    ASSERT_TRUE(write_file_atomically(long_name, "new")) << "250-byte name";
    EXPECT_EQ(read_file_or_empty(long_name), "new");
    // A new file gets the default creation mode 0666 masked by the umask, as a plain open with
    // O_CREAT would give.
    EXPECT_EQ(test::file_mode(long_name), 0666 & ~current_umask());

    chmod(long_name.c_str(), 0640);
    ASSERT_TRUE(write_file_atomically(long_name, "again"));
    // An existing file's mode carries over to the replacement instead of being reset to the
    // default.
    EXPECT_EQ(test::file_mode(long_name), 0640);
    // Only the target remains, so no temporary is left over, even with the longest name.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{std::string(250, 'n')});
}

TEST(AtomicFile, FailureLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    auto result = write_file_atomically(dir.file("folder"), "x");
    ASSERT_FALSE(result);
    // Writing onto a directory fails with the system message followed by its error number.
    EXPECT_EQ(result.error(), "Is a directory (os error 21)");
    // The directory is still the only entry, so a failed write leaves no temporary behind.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"folder"});
    // A missing parent directory also makes the write fail.
    EXPECT_FALSE(write_file_atomically(dir.file("missing/file"), "x"));
}

} // namespace
} // namespace vavu
