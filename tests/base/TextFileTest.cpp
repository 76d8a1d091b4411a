// Reading files whose paths others can plant things at: only a regular file
// of bounded size is read, and nothing at the path can stall the reader.
#include "base/TextFile.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {
namespace {

using test::TempDir;

TEST(TextFile, OnlyRegularFilesWithinTheLimitAreRead) {
    TempDir dir;
    test::write_file(dir.file("small"), "12345");
    mkfifo(dir.file("fifo").c_str(), 0666); // no writer: a blocking open would hang
    symlink("/dev/zero", dir.file("zero").c_str());
    symlink(dir.file("small").c_str(), dir.file("link").c_str());
    std::filesystem::create_directory(dir.file("folder"));

    struct Case {
        std::string name;
        size_t limit;
        Result<std::string> expected;
    };
    const Case cases[] = {
        {"small", 5, "12345"},
        {"link", 5, "12345"},
        {"small", 4, failure("File too large (os error 27)")},
        {"fifo", 1024, failure("Invalid argument (os error 22)")},
        {"zero", 1024, failure("Invalid argument (os error 22)")},
        {"folder", 1024, failure("Is a directory (os error 21)")},
        {"missing", 1024, failure("No such file or directory (os error 2)")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(read_text_file(dir.file(c.name), c.limit), c.expected) << c.name;
}

TEST(TextFile, WithoutALimitTheWholeFileIsRead) {
    TempDir dir;
    std::string big(3 << 20, 'a');
    test::write_file(dir.file("big"), big);
    EXPECT_EQ(read_text_file(dir.file("big")), big);
    test::write_file(dir.file("bad"), "\xff");
    EXPECT_EQ(read_text_file(dir.file("bad")), failure("stream did not contain valid UTF-8"));
}

} // namespace
} // namespace vavu
