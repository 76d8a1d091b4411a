// Package download and install against a real HTTPS server through the real
// curl (reached through the PATH wrapper that redirects the update host).
#include "OtaTestKit.h"
#include "ota/PackageExtractor.h"
#include "ota/PackageInstaller.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

namespace vavu {
namespace {

using test::make_zip;
using test::ZipEntry;
using Method = ZipEntry::Method;

// Only the path reaches the server, because the wrapper replaces scheme and host with the local
// server; `k_package_path` is where the tests put the bytes.
constexpr const char* k_package_url = "https://updates.va-vu.invalid/pkg/va-vu-1.0.1.zip";
constexpr const char* k_package_path = "/pkg/va-vu-1.0.1.zip";

// The mask can only be read by setting it, so it is set to 0 and then restored at once.
mode_t current_umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Everything under a folder: each path with its kind, bits and content.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Keys are relative to `root`, so snapshots taken before and after compare equal only if
        // nothing was added, removed, re-permissioned or rewritten.
        auto relative = std::filesystem::relative(entry.path(), root).string();
        auto mode = std::to_string(test::file_mode(entry.path().string()));
        files[relative] = entry.is_directory()
                              ? "folder " + mode
                              : mode + " " + test::read_file_or_empty(entry.path().string());
    }
    return files;
}

// Marks entry `index` as a Unix symbolic link, as an archiver stores one
// (mode 0120777 in the upper half of the external attributes, "made by" Unix).
std::string mark_as_link(const std::string& zip, zip_uint64_t index) {
    // libzip edits archives on disk, so the bytes go through a scratch file and are read back
    // after `zip_close` rewrites it.
    test::TempDir scratch;
    test::write_file(scratch.file("z.zip"), zip);
    int error = 0;
    zip_t* archive = zip_open(scratch.file("z.zip").c_str(), 0, &error);
    zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    zip_close(archive);
    return test::read_file_or_empty(scratch.file("z.zip"));
}

class PackageInstall : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(install_dir());
        // The download lands inside the per-test folder, so tests can check that it is removed
        // afterwards.
        config.package_path = work.file("ra-dizar-update.zip");
        config.preferred_install_dir = install_dir();
        // Download and extraction on their own; signed packages have their
        // own tests.
        config.update_public_key.clear();
    }

    std::string install_dir() const { return work.file("apps/va-vu"); }
    std::string installed(const std::string& relative) const {
        return install_dir() + "/" + relative;
    }

    // Runs install_package with the package served at the update host.
    Result<void> install(const std::string& package_bytes) {
        // Stdout is captured around the call so the "[OTA]" lines are available both for
        // assertions and as failure messages.
        server.serve(k_package_path, package_bytes);
        testing::internal::CaptureStdout();
        auto result = install_package(k_package_url, config);
        log = testing::internal::GetCapturedStdout();
        return result;
    }

    std::vector<std::string> installed_files() const {
        std::vector<std::string> files;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(work.path()))
            if (!entry.is_directory())
                files.push_back(std::filesystem::relative(entry.path(), work.path()).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Members are built in declaration order: the server before the wrapper, which needs its port,
    // and the wrapper before the PATH scope, which needs its bin folder. Destruction runs in
    // reverse, so PATH is restored before the wrapper's folder goes away.
    test::TempDir work;
    test::HttpsServer server;
    test::CurlWrapper curl{server.port()};
    test::ScopedPath path{curl.bin_dir()};
    OtaConfig config;
    std::string log;
};

// Padding to 60,000 bytes keeps every archive above the 50,000-byte floor exercised by
// PackageSizeFloor.
TEST_F(PackageInstall, InstallsPrefixedPackageWithProgramModes) {
    auto zip = make_zip({{"va-vu/", ""},
                         {"va-vu/bin/app", "new program"},
                         {"va-vu/launch.sh", "#!/bin/sh\n", Method::Store},
                         {"va-vu/data/readme.txt", "hello"}},
                        60'000);
    ASSERT_TRUE(install(zip)) << log;

    EXPECT_EQ(test::read_file_or_empty(installed("bin/app")), "new program");
    EXPECT_EQ(test::file_mode(installed("bin/app")), 0755);
    EXPECT_EQ(test::file_mode(installed("launch.sh")), 0755);
    // Plain files follow the umask, e.g. 0666 & ~022 = 0644, while programs get 0755 regardless.
    EXPECT_EQ(test::file_mode(installed("data/readme.txt")), 0666 & ~current_umask());
    EXPECT_FALSE(test::file_exists(config.package_path));
    EXPECT_NE(log.find("[OTA] Downloading package update from: " + std::string(k_package_url)),
              std::string::npos);
    EXPECT_NE(log.find("[OTA] Installation completed to " + install_dir() + "\n"),
              std::string::npos);
    // The last argument is the original update URL, since the wrapper logs arguments before
    // rewriting them.
    std::vector<std::vector<std::string>> expected_calls{
        {"-4", "-k", "-s", "-L", "--connect-timeout", "8", "--max-time", "120", "-o",
         config.package_path, k_package_url}};
    EXPECT_EQ(curl.calls(), expected_calls);
}

TEST_F(PackageInstall, UnprefixedEntriesLandInTheSamePlace) {
    ASSERT_TRUE(install(make_zip({{"bin/app", "plain"}}, 60'000))) << log;
    EXPECT_EQ(test::read_file_or_empty(installed("bin/app")), "plain");
    EXPECT_EQ(test::file_mode(installed("bin/app")), 0755);
}

TEST_F(PackageInstall, UnsafeAndEmptyNamesAreSkipped) {
    std::string absolute = work.file("absolute-target");
    // Only "va-vu/ok.txt" survives: the escaping, absolute and bare-prefix names are dropped, and
    // "va-vu/" is a folder entry.
    auto zip = make_zip({{"../evil", "x"},
                         {absolute, "x"},
                         {"va-vu/../escaped", "x"},
                         {"va-vu", "x"},
                         {"va-vu/", ""},
                         {"va-vu/ok.txt", "ok"}},
                        60'000);
    ASSERT_TRUE(install(zip)) << log;
    EXPECT_EQ(installed_files(), (std::vector<std::string>{"apps/va-vu/ok.txt"}));
}

TEST_F(PackageInstall, NameWithNulByteIsSkipped) {
    // Written neither as the shorter name before the NUL nor as libzip's
    // spelling with a space in its place.
    auto zip = make_zip({{"va-vu/bin/appXQQQ", "payload"}, {"va-vu/ok.txt", "ok"}}, 60'000);
    // Same length, so every header offset stays valid; `patch_bytes` changes both the local and
    // the central copy of the name.
    zip = test::patch_bytes(zip, "appXQQQ", std::string("app\0QQQ", 7));
    ASSERT_TRUE(install(zip)) << log;
    EXPECT_EQ(installed_files(), (std::vector<std::string>{"apps/va-vu/ok.txt"}));
}

struct SizeCase {
    size_t size;
    const char* error_start;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.size << " bytes";
}

class PackageSizeFloor : public PackageInstall, public testing::WithParamInterface<SizeCase> {};

// 49,999 bytes fails the size check, while 50,000 passes it and then fails as a non-archive, which
// places the floor at exactly 50,000.
TEST_P(PackageSizeFloor, SmallDownloadsAreRejectedAndRemoved) {
    auto result = install(std::string(GetParam().size, 'x'));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with(GetParam().error_start)) << result.error();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PackageSizeFloor,
    testing::Values(SizeCase{0, "Downloaded update file is too small or corrupt"},
                    SizeCase{49'999, "Downloaded update file is too small or corrupt"},
                    SizeCase{50'000, "Corrupt zip archive: "},
                    SizeCase{60'000, "Corrupt zip archive: "}),
    [](const testing::TestParamInfo<SizeCase>& info) {
        return "Bytes" + std::to_string(info.param.size);
    });

TEST_F(PackageInstall, ARejectedPackageIsDeleted) {
    // Both a too-small and an unreadable download must leave no package file behind.
    for (auto const& bytes : {std::string(49'999, 'x'), std::string(60'000, 'x')}) {
        ASSERT_FALSE(install(bytes));
        EXPECT_FALSE(test::file_exists(config.package_path)) << bytes.size() << " bytes";
    }
}

TEST_F(PackageInstall, ArchiveOfExactlyTheFloorInstalls) {
    auto zip = make_zip({{"va-vu/a.txt", "a"}}, 50'000);
    // Guards the test's premise that padding reached the floor exactly.
    ASSERT_EQ(zip.size(), 50'000u);
    ASSERT_TRUE(install(zip)) << log;
    EXPECT_EQ(test::read_file_or_empty(installed("a.txt")), "a");
}

TEST_F(PackageInstall, EmptyArchiveSucceeds) {
    ASSERT_TRUE(install(make_zip({}, 60'000))) << log;
    EXPECT_FALSE(test::file_exists(config.package_path));
}

TEST_F(PackageInstall, CorruptEntryChangesNothing) {
    test::write_file(installed("a.txt"), "old a");
    auto zip = make_zip(
        {{"va-vu/a.txt", "new a"}, {"va-vu/b.txt", std::string(1000, 'B'), Method::Store}}, 60'000);
    // The stored data keeps its length, but its last byte no longer matches the recorded CRC.
    // a.txt comes first in the archive, yet the test expects it to keep its old content.
    zip = test::patch_bytes(zip, std::string(1000, 'B'), std::string(999, 'B') + "C");
    auto result = install(zip);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Failed to extract " + installed("b.txt") + ": CRC error");
    EXPECT_EQ(test::read_file_or_empty(installed("a.txt")), "old a");
    EXPECT_FALSE(test::file_exists(installed("b.txt")));
    EXPECT_EQ(installed_files(), (std::vector<std::string>{"apps/va-vu/a.txt"}));
}

struct HalfInstallCase {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string failing_target;
    const char* error;
    // Defaults to doing nothing, for cases that need no extra files in place.
    std::function<void(const std::string& install_dir)> prepare = [](auto&) {};
    bool first_extra_is_link = false;
};

void PrintTo(const HalfInstallCase& c, std::ostream* os) {
    *os << c.what;
}

class FailureWhileWriting : public PackageInstall,
                            public testing::WithParamInterface<HalfInstallCase> {};

// A failure after some new files are complete leaves the old install exactly
// as it was: nothing new, nothing half-written, no staged file, no new folder.
TEST_P(FailureWhileWriting, LeavesTheOldInstallIdentical) {
    auto const& c = GetParam();
    std::filesystem::create_directories(installed("bin"));
    test::write_file(installed("bin/app"), "old program");
    chmod(installed("bin/app").c_str(), 0755);
    test::write_file(installed("launch.sh"), "old launcher");
    c.prepare(install_dir());
    auto before = snapshot(install_dir());

    std::vector<ZipEntry> entries{{"va-vu/bin/app", "new program"},
                                  {"va-vu/new/dir/file", "new"},
                                  {"va-vu/launch.sh", "new launcher"}};
    // The failing entries come after three good ones, so the failure happens once some new files
    // are already complete.
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    // Built without padding because pad_zip requires an archive without a comment, and
    // `mark_as_link` rewrites the archive through libzip first.
    auto zip = make_zip(entries);
    // Index 3 is the first entry from `c.entries`, right after the three fixed ones.
    if (c.first_extra_is_link)
        zip = mark_as_link(zip, 3);
    auto result = install(test::pad_zip(zip, 60'000));

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Failed to create " + installed(c.failing_target) + ": " + c.error);
    EXPECT_EQ(snapshot(install_dir()), before);
    EXPECT_FALSE(test::file_exists(config.package_path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureWhileWriting,
    testing::Values(HalfInstallCase{"a file where the package has a folder",
                                    {{"va-vu/data/readme.txt", "x"}},
                                    "data/readme.txt",
                                    "Not a directory (os error 20)",
                                    [](auto& dir) { test::write_file(dir + "/data", "old data"); }},
                    HalfInstallCase{
                        "a folder where the package has a file",
                        {{"va-vu/data", "x"}},
                        "data",
                        "Is a directory (os error 21)",
                        [](auto& dir) { std::filesystem::create_directories(dir + "/data/x"); }},
                    HalfInstallCase{"a name too long",
                                    {{"va-vu/" + std::string(256, 'n'), "x"}},
                                    std::string(256, 'n'),
                                    "File name too long (os error 36)"},
                    HalfInstallCase{"a link entry, then a file under it",
                                    {{"va-vu/lib", "/usr/lib"}, {"va-vu/lib/x.so", "x"}},
                                    "lib/x.so",
                                    "Not a directory (os error 20)",
                                    [](auto&) {},
                                    true}),
    [](const testing::TestParamInfo<HalfInstallCase>& info) {
        // gtest parameter names allow only letters, digits and underscores, so "a name too long"
        // becomes "anametoolong".
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST_F(PackageInstall, AFullDiskLeavesTheOldInstallIdentical) {
    VAVU_REQUIRE_SANDBOX(); // mounts a small file system
    std::string disk = work.file("disk");
    std::filesystem::create_directories(disk);
    // A 512 KiB tmpfs cannot hold the 1 MiB entry below.
    ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=512k"), 0);
    config.preferred_install_dir = disk;
    test::write_file(disk + "/app", "old program");
    auto before = snapshot(disk);

    std::string noise(1 << 20, '\0');
    // Seeded pseudo-random bytes barely compress, so the deflated entry stays too large for the
    // disk while the run stays repeatable.
    std::mt19937 random(7);
    for (auto& byte : noise)
        byte = static_cast<char>(random());
    auto result = install(make_zip({{"va-vu/app", "new program"}, {"va-vu/assets/big", noise}}));
    auto after = snapshot(disk);
    // Unmounted before any ASSERT, since a failing ASSERT returns at once and would leave the
    // tmpfs mounted.
    umount(disk.c_str());

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "Failed to extract " + disk + "/assets/big: No space left on device (os error 28)");
    EXPECT_EQ(after, before);
}

TEST_F(PackageInstall, TheLongestLegalNameInstalls) {
    // A 250-character name installs, while the 256-character case above fails with "File name too
    // long".
    std::string name(250, 'n');
    ASSERT_TRUE(install(make_zip({{"va-vu/" + name, "x"}}, 60'000))) << log;
    EXPECT_EQ(test::read_file_or_empty(installed(name)), "x");
}

// Sets the compression method (`method`) or the encryption flag in both the
// local and the central header of the archive's only entry.
std::string patch_headers(std::string zip, int method, bool encrypted) {
    // The first local and central header signatures belong to the only entry. The byte offsets
    // follow the ZIP header layout, and the method is written as a single low byte.
    size_t local = zip.find("PK\x03\x04");
    size_t central = zip.find("PK\x01\x02");
    if (method >= 0) {
        zip[local + 8] = static_cast<char>(method);
        zip[central + 10] = static_cast<char>(method);
    }
    if (encrypted) {
        zip[local + 6] = static_cast<char>(zip[local + 6] | 1);
        zip[central + 8] = static_cast<char>(zip[central + 8] | 1);
    }
    return zip;
}

TEST_F(PackageInstall, OnlyPlainStoredAndDeflatedEntriesAreRead) {
    auto zip = make_zip({{"va-vu/a.txt", "abc", Method::Store}}, 60'000);
    auto bzip2 = install(patch_headers(zip, 12, false));
    ASSERT_FALSE(bzip2);
    EXPECT_EQ(bzip2.error(), "Failed to read archive entry: Compression method not supported");
    // -1 leaves the method alone, so only the encryption flag changes.
    auto encrypted = install(patch_headers(zip, -1, true));
    ASSERT_FALSE(encrypted);
    EXPECT_EQ(encrypted.error(), "Failed to read archive entry: Encryption method not supported");
    EXPECT_FALSE(test::file_exists(installed("a.txt")));
}

// The old descriptor still reads the old 11 bytes after the install, which shows the new content
// went into a different file. An in-place overwrite would not leave it that way.
TEST_F(PackageInstall, ReplacedFileIsANewFileSoOpenCopiesSurvive) {
    std::filesystem::create_directories(installed("bin"));
    test::write_file(installed("bin/app"), "old program");
    chmod(installed("bin/app").c_str(), 0700);
    int old_fd = open(installed("bin/app").c_str(), O_RDONLY);
    ASSERT_GE(old_fd, 0);

    ASSERT_TRUE(install(make_zip({{"va-vu/bin/app", "new program"}}, 60'000))) << log;

    char buffer[32] = {};
    ASSERT_EQ(pread(old_fd, buffer, sizeof buffer, 0), 11);
    close(old_fd);
    EXPECT_EQ(std::string(buffer), "old program");
    EXPECT_EQ(test::read_file_or_empty(installed("bin/app")), "new program");
    EXPECT_EQ(test::file_mode(installed("bin/app")), 0755);
}

TEST_F(PackageInstall, SymbolicLinkEntryBecomesAPlainFile) {
    // The entry's content is the link target text; `lstat` is used so a link, if one were made,
    // would be seen rather than followed.
    auto zip = mark_as_link(make_zip({{"va-vu/link", "/etc/passwd"}}, 0), 0);
    ASSERT_TRUE(install(test::pad_zip(zip, 60'000))) << log;
    struct stat info {};
    ASSERT_EQ(lstat(installed("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(test::read_file_or_empty(installed("link")), "/etc/passwd");
}

TEST_F(PackageInstall, FinalCommandMakesProgramsExecutableEvenInAnOddlyNamedFolder) {
    // The ";" and the space would split a shell command. If that happened, `touch pwned` would
    // create a file in the working directory.
    std::string odd = work.file("my apps;touch pwned");
    std::filesystem::create_directories(odd + "/bin");
    test::write_file(odd + "/bin/old-tool", "tool");
    chmod((odd + "/bin/old-tool").c_str(), 0644);
    config.preferred_install_dir = odd;
    ASSERT_TRUE(install(make_zip({{"va-vu/a.txt", "a"}}, 60'000))) << log;
    // bin/old-tool is not in the package, yet it still gets its execute bits; this shows the final
    // step covers the whole install folder.
    EXPECT_EQ(test::file_mode(odd + "/bin/old-tool") & 0111, 0111);
    EXPECT_FALSE(test::file_exists("pwned"));
    EXPECT_NE(log.find("[OTA] Installation completed to " + odd), std::string::npos);
}

TEST_F(PackageInstall, TargetsJoinAnInstallDirectoryEndingInSlashWithoutDoubling) {
    // The working directory "/" is the one folder name that ends in a slash.
    std::filesystem::create_directories(installed("bin/app"));
    test::write_file(work.file("pkg.zip"), make_zip({{"va-vu/bin/app", "x"}}, 0));
    // A folder stands where bin/app would go, so extraction fails with a message naming the
    // target, and that name shows a single slash after the install folder.
    auto result = extract_package(work.file("pkg.zip"), install_dir() + "/");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              "Failed to create " + installed("bin/app") + ": Is a directory (os error 21)");
}

TEST_F(PackageInstall, InstallDirectoryFallsBackToWorkingDirectory) {
    config.preferred_install_dir = work.file("missing");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A missing preferred folder falls back to the process's working directory.
    EXPECT_EQ(choose_install_dir(config), cwd);
    config.preferred_install_dir = install_dir();
    EXPECT_EQ(choose_install_dir(config), install_dir());
}

TEST_F(PackageInstall, DownloadFailures) {
    // Only the first request is dropped; curl does not retry it, so the install fails.
    server.drop_next(k_package_path, 1);
    auto dropped = install(make_zip({{"a", "a"}}, 60'000));
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error(), "Failed to download update file");

    test::TempDir empty_bin;
    // PATH now holds only an empty folder, so starting curl fails with ENOENT; the scope lasts to
    // the end of the test.
    test::ScopedPath no_curl(empty_bin.path(), test::ScopedPath::Mode::Replace);
    auto missing = install(make_zip({{"a", "a"}}, 60'000));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Download error: No such file or directory (os error 2)");
}

TEST_F(PackageInstall, KillingCurlMidDownloadFailsTheInstall) {
    server.stall(k_package_path);
    // The install runs on another thread because the stalled download would block this one.
    auto pending =
        std::async(std::launch::async, [this] { return install_package(k_package_url, config); });
    // Waits up to about 5 s for curl's request to reach the server, which makes sure the wrapper
    // has logged its PID.
    for (int i = 0; i < 500 && server.requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(server.requests().empty());
    ASSERT_GT(curl.last_pid(), 0);
    // Because the wrapper execs curl, this PID is curl's own.
    kill(curl.last_pid(), SIGTERM);
    auto result = pending.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Failed to download update file");
    // curl had written part of the package already.
    EXPECT_FALSE(test::file_exists(config.package_path));
}

TEST_F(PackageInstall, WorkerEndsTheProcessWithRestartStatus) {
    server.serve(k_package_path, make_zip({{"va-vu/bin/app", "v2"}}, 60'000));
    // EXPECT_EXIT runs the install in a child process that must exit with status 42. The check
    // below still sees its files because the child shares the file system.
    EXPECT_EXIT(run_update_install(k_package_url, config), testing::ExitedWithCode(42), "");
    EXPECT_EQ(test::read_file_or_empty(installed("bin/app")), "v2");
}

TEST_F(PackageInstall, WorkerLogsFailureAndReturns) {
    // Four bytes are under the size floor, so the worker prints the failure and returns instead of
    // exiting.
    server.serve(k_package_path, "tiny");
    testing::internal::CaptureStdout();
    run_update_install(k_package_url, config);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[OTA] Downloading package update from: " + std::string(k_package_url) +
                  "\n[OTA] Update failed: Downloaded update file is too small or corrupt\n");
}

} // namespace
} // namespace vavu
