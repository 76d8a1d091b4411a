/*
 * Checks is_newer_version against "1.0.0", and version_numbers, which turns text into a list of
 * uint32 values. Each dot-separated part gives its leading digits; parts that start with no digit
 * or overflow uint32 are dropped, so "1.x.5" gives 1, 5. The offered text first loses its leading
 * lowercase "v"s, so "vv2" is newer while "V2.0" reads as just 0.
 */
#include "ota/VersionCompare.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

// newer is the expected answer for offered against "1.0.0".
struct VersionCase {
    const char* offered;
    bool newer;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << '"' << c.offered << '"';
}

class NewerThanCurrent : public testing::TestWithParam<VersionCase> {};

TEST_P(NewerThanCurrent, ComparesAgainstOneZeroZero) {
    EXPECT_EQ(is_newer_version(GetParam().offered, "1.0.0"), GetParam().newer)
        << "offered " << GetParam().offered;
}

INSTANTIATE_TEST_SUITE_P(Versions, NewerThanCurrent,
                         testing::Values(VersionCase{"1.0.1", true}, VersionCase{"v1.0.1", true},
                                         VersionCase{"vv2", true}, VersionCase{"1.0.0.1", true},
                                         VersionCase{"1.x.5", true}, VersionCase{"1.1", true},
                                         VersionCase{"2rc1", true}, VersionCase{"1.0.007", true},
                                         VersionCase{"1.0.0", false}, VersionCase{"v1.0.0", false},
                                         VersionCase{"1.0", false}, VersionCase{"1", false},
                                         VersionCase{"1.0.0-beta", false},
                                         VersionCase{"V2.0", false}, VersionCase{"", false},
                                         VersionCase{"99999999999.0", false},
                                         VersionCase{"0.9.9", false}, VersionCase{"..1", false},
                                         VersionCase{"4294967295", true}));

TEST(VersionNumbers, DropsPartsWithoutDigitsOrTooLarge) {
    using List = std::vector<std::uint32_t>;
    EXPECT_EQ(version_numbers("1.x.5"), (List{1, 5}));
    EXPECT_EQ(version_numbers("007.0-beta.2rc1"), (List{7, 0, 2}));
    // 4294967296 is one past the uint32 maximum, so only the second part survives.
    EXPECT_EQ(version_numbers("4294967296.4294967295"), (List{4294967295u}));
    EXPECT_EQ(version_numbers("18446744073709551617.3"), (List{3}));
    EXPECT_EQ(version_numbers(""), List{});
}

TEST(VersionCompare, CurrentTextIsNotTrimmedOfV) {
    // Only the offered text loses its leading "v"s; "v1.0.0" as the current
    // version reads as the list 0, 0.
    EXPECT_TRUE(is_newer_version("0.1", "v1.0.0"));
    EXPECT_FALSE(is_newer_version("1.0.0", "1.0.0"));
}

} // namespace
} // namespace vavu
