// A captured run keeps at most what its limits allow, whatever the child
// prints, and stops a child whose output passes the stdout limit.
#include "base/Process.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

TEST(CapturedRun, StdoutPastItsLimitStopsTheChild) {
    auto endless = run_captured({"sh", "-c", "while :; do echo flood; done"}, {1000, 1000});
    ASSERT_TRUE(endless);
    EXPECT_TRUE(endless->out_over_limit);
    EXPECT_TRUE(endless->out.empty());
    EXPECT_EQ(endless->status.to_string(), "signal: 9 (SIGKILL)");

    auto exact = run_captured({"sh", "-c", "printf 12345"}, {5, 0});
    ASSERT_TRUE(exact);
    EXPECT_FALSE(exact->out_over_limit);
    EXPECT_EQ(exact->out, "12345");
    EXPECT_TRUE(exact->status.success());
}

TEST(CapturedRun, StderrPastItsLimitIsDroppedAndTheChildRunsOn) {
    auto run = run_captured({"sh", "-c", "head -c 300000 /dev/zero >&2; echo done"}, {100, 10});
    ASSERT_TRUE(run);
    EXPECT_EQ(run->out, "done\n");
    EXPECT_EQ(run->err.size(), 10u);
    EXPECT_TRUE(run->status.success());
}

} // namespace
} // namespace vavu
