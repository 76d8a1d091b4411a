/*
 * Table tests for how archive entry names map to paths under the install folder, plus two name
 * classifiers. The cases show one leading "va-vu/" being stripped only when the raw name begins
 * with it. "." and ".." are resolved, and names that are empty, absolute, contain NUL, climb above
 * the package or end up empty are skipped. Backslashes are plain characters in those names, yet
 * they mark a directory entry as a trailing slash does.
 */
#include "ota/PackageEntryPath.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

struct EntryCase {
    std::string name;
    std::optional<std::string> relative;
};

// Found by gtest through argument-dependent lookup to print a case; writing NUL as "\0" keeps the
// name with an embedded NUL readable in failure output.
void PrintTo(const EntryCase& c, std::ostream* os) {
    for (char ch : c.name)
        *os << (ch == '\0' ? std::string("\\0") : std::string(1, ch));
}

class PackageRelativePath : public testing::TestWithParam<EntryCase> {};

TEST_P(PackageRelativePath, MapsOrSkips) {
    EXPECT_EQ(package_relative_path(GetParam().name), GetParam().relative)
        << "entry " << GetParam().name;
}

// Pairs to note: "va-vu/va-vu/x" loses only one prefix, while "./va-vu/./x" and "x/../va-vu/y"
// keep "va-vu/" because the raw name does not start with it. "va-vu/../x" is refused even though
// it resolves to "x".
INSTANTIATE_TEST_SUITE_P(
    Names, PackageRelativePath,
    testing::Values(EntryCase{"va-vu/bin/app", "bin/app"}, EntryCase{"bin/app", "bin/app"},
                    EntryCase{"va-vu/launch.sh", "launch.sh"}, EntryCase{"va-vu2/x", "va-vu2/x"},
                    EntryCase{"va-vux", "va-vux"}, EntryCase{"va-vu/va-vu/x", "va-vu/x"},
                    EntryCase{"va-vu/", std::nullopt}, EntryCase{"va-vu", std::nullopt},
                    EntryCase{"./va-vu/./x", "va-vu/x"}, EntryCase{"va-vu/./x", "x"},
                    EntryCase{"./bin/app", "bin/app"}, EntryCase{"a//b/./c", "a/b/c"},
                    EntryCase{"a/../b", "b"}, EntryCase{"../evil", std::nullopt},
                    EntryCase{"a/../../evil", std::nullopt}, EntryCase{"/etc/x", std::nullopt},
                    EntryCase{"", std::nullopt}, EntryCase{".", std::nullopt},
                    EntryCase{"a/..", std::nullopt},
                    // Climbing out of the package folder would reach the
                    // install directory's parent once the prefix is gone.
                    EntryCase{"va-vu/../x", std::nullopt}, EntryCase{"x/../va-vu/y", "va-vu/y"},
                    EntryCase{"x/../va-vu", "va-vu"},
                    EntryCase{std::string("bin/a\0b", 7), std::nullopt},
                    EntryCase{"dir\\..\\x", "dir\\..\\x"}));

TEST(PackageEntryKinds, DirectoriesEndInSlashOrBackslash) {
    EXPECT_TRUE(is_directory_entry("va-vu/bin/"));
    EXPECT_TRUE(is_directory_entry("va-vu\\bin\\"));
    EXPECT_FALSE(is_directory_entry("va-vu/bin"));
    EXPECT_FALSE(is_directory_entry(""));
}

// A file counts when it sits under any "bin" folder, ends in ".sh", or is named "va-vu";
// "/x/binary" and "run.sh.bak" show that a prefix or an inner match is not enough.
TEST(PackageEntryKinds, ProgramFilesAreThoseInBinShellScriptsAndTheProgram) {
    EXPECT_TRUE(is_executable_target("/x/bin/app"));
    EXPECT_TRUE(is_executable_target("/x/launch.sh"));
    EXPECT_TRUE(is_executable_target("/x/lib/bin/tool"));
    EXPECT_TRUE(is_executable_target("/mnt/SDCARD/Apps/va-vu/va-vu"));
    EXPECT_FALSE(is_executable_target("/x/va-vu.json"));
    EXPECT_FALSE(is_executable_target("/x/binary"));
    EXPECT_FALSE(is_executable_target("/x/data/readme.txt"));
    EXPECT_FALSE(is_executable_target("/x/run.sh.bak"));
}

} // namespace
} // namespace vavu
