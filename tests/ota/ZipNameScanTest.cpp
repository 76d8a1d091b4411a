// The central-directory walk that spots NUL bytes in stored entry names, on
// archives laid out byte by byte (the scan never reads entry contents).
#include "ota/ZipNameScan.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

// Little-endian: byte i holds bits 8i to 8i+7, so le(0x0102, 2) gives "\x02\x01"; bits beyond
// width are dropped.
std::string le(std::uint64_t value, size_t width) {
    std::string bytes;
    for (size_t i = 0; i < width; ++i)
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
}

// Zip64 adds 64-bit end records and saturates the classic fields, so the scan must follow them to
// find the directory.
enum class EndRecords { Classic, Zip64 };

// Stored, empty entries with the given names; CRCs and times are zero.
std::string raw_zip(const std::vector<std::string>& names, EndRecords end,
                    const std::string& comment = "") {
    std::string locals, central;
    for (auto const& name : names) {
        // Each central entry is built before its local header is appended, so locals.size() is
        // that header's offset.
        central += "PK\x01\x02" + le(20, 2) + le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) +
                   le(0, 4) + le(0, 4) + le(0, 4) + le(name.size(), 2) + le(0, 2) + le(0, 2) +
                   le(0, 2) + le(0, 2) + le(0, 4) + le(locals.size(), 4) + name;
        locals += "PK\x03\x04" + le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) + le(0, 4) + le(0, 4) +
                  le(0, 4) + le(name.size(), 2) + le(0, 2) + name;
    }
    std::string zip = locals + central;
    // After the loop, locals.size() is where the central directory starts.
    std::uint64_t count = names.size(), size = central.size(), offset = locals.size();
    if (end == EndRecords::Zip64) {
        std::uint64_t record_at = zip.size();
        zip += "PK\x06\x06" + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) + le(0, 4) +
               le(count, 8) + le(count, 8) + le(size, 8) + le(offset, 8);
        // The locator points back at the Zip64 record, whose offset record_at kept before it was
        // appended.
        zip += "PK\x06\x07" + le(0, 4) + le(record_at, 8) + le(1, 4);
        // All-ones classic fields tell a reader to take the real values from the Zip64 record.
        count = 0xFFFF;
        size = 0xFFFFFFFF;
        offset = 0xFFFFFFFF;
    }
    return zip + "PK\x05\x06" + le(0, 2) + le(0, 2) + le(count, 2) + le(count, 2) + le(size, 4) +
           le(offset, 4) + le(comment.size(), 2) + comment;
}

struct ScanCase {
    const char* label;
    std::string bytes;
    // nullopt means the scan gave up on the file; an empty vector means it read zero entries.
    std::optional<std::vector<bool>> flags;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.label;
}

class NamesWithNulByte : public testing::TestWithParam<ScanCase> {};

TEST_P(NamesWithNulByte, FlagsEachEntryInOrder) {
    test::TempDir dir;
    test::write_file(dir.file("a.zip"), GetParam().bytes);
    EXPECT_EQ(names_with_nul_byte(dir.file("a.zip")), GetParam().flags);
}

// The length argument keeps the embedded NUL, where a plain literal would end the string; only
// that name is flagged.
const std::vector<std::string> k_names{"va-vu/a", std::string("va-vu/b\0c", 9), "va-vu/d"};
const std::vector<bool> k_flags{false, true, false};

// The comment holds a copy of the end-record signature, so a scan that trusts the last match would
// land inside it. Cutting bytes 40 to 99 shifts everything after them out of step with the end
// record's offset.
INSTANTIATE_TEST_SUITE_P(
    Archives, NamesWithNulByte,
    testing::Values(ScanCase{"classic", raw_zip(k_names, EndRecords::Classic), k_flags},
                    ScanCase{"zip64", raw_zip(k_names, EndRecords::Zip64), k_flags},
                    ScanCase{"with comment",
                             raw_zip(k_names, EndRecords::Classic, "PK\x05\x06 note"), k_flags},
                    ScanCase{"no entries", raw_zip({}, EndRecords::Classic), std::vector<bool>{}},
                    ScanCase{"not a zip", std::string(100, 'x'), std::nullopt},
                    ScanCase{"directory cut short",
                             raw_zip(k_names, EndRecords::Classic).substr(0, 40) +
                                 raw_zip(k_names, EndRecords::Classic).substr(100),
                             std::nullopt},
                    ScanCase{"empty file", "", std::nullopt}));

TEST(NamesWithNulByteFile, MissingFileGivesNothing) {
    test::TempDir dir;
    EXPECT_EQ(names_with_nul_byte(dir.file("missing.zip")), std::nullopt);
}

} // namespace
} // namespace vavu
