// The favourites file: where it is read and written, its exact format, and a
// save that never leaves a truncated file behind.

#include "catalog/FavoritesStore.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vavu {
namespace {

using test::read_file_or_empty;
using test::TempDir;
using test::write_file;

// Each test gets its own temporary directory. The application file sits inside an "app" folder
// there, and the fallback file sits at the top level.
class FavoritesStoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    // The application folder does not exist until a test creates it.
    FavoritesLocation location{dir.file("app/favorites.json"), dir.file("app"),
                               dir.file("favorites.json")};

    FavoritesSet with(std::initializer_list<const char*> ids) {
        FavoritesSet set;
        for (const char* id : ids)
            set.insert(id);
        return set;
    }
    // A set has no fixed iteration order, so ids are sorted before they are compared.
    std::vector<std::string> ids(const FavoritesSet& set) {
        std::vector<std::string> out(set.begin(), set.end());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(FavoritesStoreTest, LoadAcceptsOnlyAnArrayOfStrings) {
    struct Case {
        std::string text;
        std::vector<std::string> ids;
    };
    // Duplicates collapse, JSON escapes are decoded and surrounding whitespace is allowed.
    // Anything else yields an empty set, not a partial one: a non-string element, an object,
    // trailing text, a truncated array, empty text, or a raw 0xFF byte inside a string.
    const std::vector<Case> cases{
        {"[]", {}},
        {" [ \"b\" , \"a\", \"b\" ] \n", {"a", "b"}},
        {"[\"\\u0041\\n\"]", {"A\n"}},
        {"[\"a\", 1]", {}},
        {"{\"a\": \"b\"}", {}},
        {"[\"a\"] x", {}},
        {"[\"a\"", {}},
        {"", {}},
        {"[\"\xff\"]", {}},
    };
    for (const auto& [text, expected] : cases) {
        write_file(location.fallback_file, text);
        EXPECT_EQ(ids(load_favorites(location)), expected) << text;
    }
    // With the file removed, loading a missing file also yields an empty set.
    std::filesystem::remove(location.fallback_file);
    EXPECT_TRUE(load_favorites(location).empty());
}

// An existing app folder is not enough on its own. The application file is read only once it
// exists, and from then on it wins over the fallback.
TEST_F(FavoritesStoreTest, LoadPrefersTheApplicationFile) {
    write_file(location.fallback_file, "[\"local\"]");
    std::filesystem::create_directory(location.app_dir);
    EXPECT_EQ(ids(load_favorites(location)), std::vector<std::string>{"local"});
    write_file(location.load_probe_file, "[\"sd\"]");
    EXPECT_EQ(ids(load_favorites(location)), std::vector<std::string>{"sd"});
}

// Output is an array indented by two spaces, with quotes and backslashes escaped and no trailing
// newline. The set is unordered, so two ids may come out in either order.
TEST_F(FavoritesStoreTest, FormatIsPrettyWithoutFinalLineBreak) {
    EXPECT_EQ(format_favorites({}), "[]");
    EXPECT_EQ(format_favorites(with({"vtv1"})), "[\n  \"vtv1\"\n]");
    EXPECT_EQ(format_favorites(with({"a\"b\\"})), "[\n  \"a\\\"b\\\\\"\n]");
    const auto two = format_favorites(with({"a", "b"}));
    EXPECT_TRUE(two == "[\n  \"a\",\n  \"b\"\n]" || two == "[\n  \"b\",\n  \"a\"\n]") << two;
}

// The save target depends on whether the app folder exists, not on whether the file does. Once
// saves move to the app folder, the older fallback file is left untouched.
TEST_F(FavoritesStoreTest, SaveGoesToTheApplicationFolderWhenItExists) {
    save_favorites(with({"x"}), location);
    EXPECT_EQ(read_file_or_empty(location.fallback_file), "[\n  \"x\"\n]");
    std::filesystem::create_directory(location.app_dir);
    save_favorites(with({"y"}), location);
    EXPECT_EQ(read_file_or_empty(location.load_probe_file), "[\n  \"y\"\n]");
    EXPECT_EQ(read_file_or_empty(location.fallback_file), "[\n  \"x\"\n]");
}

// Starting from a longer file shows that the new content replaces the whole file and does not just
// overwrite its start. The mode check and the single directory entry show the save keeps
// permissions and leaves no other file beside the target.
TEST_F(FavoritesStoreTest, SaveReplacesWholeFileKeepsModeAndLeavesNoTemporary) {
    write_file(location.fallback_file, std::string(4096, 'z'));
    ::chmod(location.fallback_file.c_str(), 0640);
    save_favorites(with({"a"}), location);
    EXPECT_EQ(read_file_or_empty(location.fallback_file), "[\n  \"a\"\n]");
    struct stat info {};
    ASSERT_EQ(::stat(location.fallback_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

// Each toggle flips membership, prints one line and saves straight away. After the removal the
// file therefore holds "[]" and is not deleted.
TEST_F(FavoritesStoreTest, ToggleLogsAndRewritesTheFileEachTime) {
    FavoritesSet favorites;
    ::testing::internal::CaptureStdout();
    toggle_favorite(favorites, "vtv1", location);
    const auto added = read_file_or_empty(location.fallback_file);
    toggle_favorite(favorites, "vtv1", location);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Favorites] Added vtv1 to favorites\n[Favorites] Removed vtv1 from favorites\n");
    EXPECT_EQ(added, "[\n  \"vtv1\"\n]");
    EXPECT_EQ(read_file_or_empty(location.fallback_file), "[]");
    EXPECT_TRUE(favorites.empty());
}

// A failed save does not undo the toggle: the set changes in memory, and no file appears in the
// missing directory.
TEST_F(FavoritesStoreTest, UnwritableLocationStillTogglesInMemory) {
    location.fallback_file = dir.file("no/such/dir/favorites.json");
    FavoritesSet favorites;
    ::testing::internal::CaptureStdout();
    toggle_favorite(favorites, "a", location);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(favorites.contains("a"));
    EXPECT_FALSE(test::file_exists(location.fallback_file));
}

// Both special files must load as empty and return. "/dev/zero" never ends, so reading the path
// through to its end would not finish.
TEST_F(FavoritesStoreTest, SpecialFilesAtThePathLoadAsAnEmptySet) {
    std::filesystem::create_directory(location.app_dir);
    // A FIFO without a writer would block a plain open for ever.
    ASSERT_EQ(::mkfifo(location.load_probe_file.c_str(), 0666), 0);
    EXPECT_TRUE(load_favorites(location).empty());
    std::filesystem::remove(location.load_probe_file);
    ::symlink("/dev/zero", location.load_probe_file.c_str());
    EXPECT_TRUE(load_favorites(location).empty());
}

// The relative link is resolved from the app folder, so "../../" reaches the folder that holds
// both temporary directories, and "hop" then leads on to the real target.
TEST_F(FavoritesStoreTest, ALinkedFileStaysALinkAndItsTargetIsSaved) {
    TempDir elsewhere;
    std::filesystem::create_directory(location.app_dir);
    std::filesystem::create_directory(elsewhere.file("sync"));
    std::string target = elsewhere.file("sync/favorites.json");
    write_file(target, "[]");
    // A relative link through a second link, as users set them up.
    ::symlink(target.c_str(), elsewhere.file("hop").c_str());
    std::string relative =
        "../../" + std::filesystem::path(elsewhere.path()).filename().string() + "/hop";
    ::symlink(relative.c_str(), location.load_probe_file.c_str());
    save_favorites(with({"a"}), location);

    struct stat info {};
    // lstat examines the link itself. This shows the save wrote through the chain to the target
    // and did not replace the link with a plain file.
    ASSERT_EQ(::lstat(location.load_probe_file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(read_file_or_empty(target), "[\n  \"a\"\n]");
    EXPECT_EQ(ids(load_favorites(location)), std::vector<std::string>{"a"});
    auto count = [](const std::string& folder) {
        return std::distance(std::filesystem::directory_iterator(folder),
                             std::filesystem::directory_iterator());
    };
    // One entry in each folder shows that no extra file was left beside either the link or its
    // target.
    EXPECT_EQ(count(location.app_dir), 1);
    EXPECT_EQ(count(elsewhere.file("sync")), 1);
}

// Runs `body` in a child process without the root privilege that ignores
// folder permissions; true when the child ran it to the end.
bool run_unprivileged(const std::function<void()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        // Group is changed before user, because once root is given up the process can no longer
        // change its group. A failed change exits with 2, which the parent sees as failure.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        // _exit skips exit handlers and stdio flushing in the child, so the test framework's state
        // stays with the parent.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a normal exit with status 0 counts; a crash or a failed privilege change returns false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The top folder is opened to others so the unprivileged child can reach the file. The app folder
// is read-only, so nothing new can be created beside the file, and the save has to rewrite the
// writable file in place. The folder is made writable again before the check.
TEST_F(FavoritesStoreTest, AWritableFileInAReadOnlyFolderIsRewrittenInPlace) {
    std::filesystem::create_directory(location.app_dir);
    write_file(location.load_probe_file, "[]");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(location.load_probe_file.c_str(), 0666);
    ::chmod(location.app_dir.c_str(), 0555);
    ASSERT_TRUE(run_unprivileged([&] { save_favorites(with({"a"}), location); }));
    ::chmod(location.app_dir.c_str(), 0755);
    EXPECT_EQ(read_file_or_empty(location.load_probe_file), "[\n  \"a\"\n]");
}

// These defaults apply when no location is given. The fallback path is relative to the working
// directory.
TEST(FavoritesLocation, DefaultsAreTheDeviceAndWorkingDirectoryPaths) {
    const FavoritesLocation location;
    EXPECT_EQ(location.load_probe_file, "/mnt/SDCARD/Apps/va-vu/favorites.json");
    EXPECT_EQ(location.app_dir, "/mnt/SDCARD/Apps/va-vu");
    EXPECT_EQ(location.fallback_file, "./favorites.json");
}

} // namespace
} // namespace vavu
