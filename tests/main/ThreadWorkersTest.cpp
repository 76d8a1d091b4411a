// The real worker starter: one check at a time, and a check counts as over
// by the time its event can be seen.
#include "main/RealPorts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace vavu {
namespace {

using namespace std::chrono_literals;

TEST(ThreadWorkers, ACheckWhoseEventWasSeenIsOver) {
    ThreadWorkers workers([](UpdateEventSender sender, std::string path) {
        (void)sender.send(UpdateCheckFailed{path});
        // Whatever a worker still does after its send must not keep the
        // next request from starting a check.
        std::this_thread::sleep_for(200ms);
    });
    auto [sender, events] = UpdateEventQueue::create();
    ASSERT_TRUE(workers.start_update_check(sender, "first"));
    std::optional<UpdateEvent> event;
    ASSERT_TRUE(test::eventually([&] { return (event = events.try_receive()).has_value(); }));
    EXPECT_EQ(std::get<UpdateCheckFailed>(*event).message, "first");

    ASSERT_TRUE(workers.start_update_check(sender, "second"));
    EXPECT_FALSE(workers.start_update_check(sender, "third")) << "one check at a time";
    ASSERT_TRUE(test::eventually([&] { return (event = events.try_receive()).has_value(); }));
    EXPECT_EQ(std::get<UpdateCheckFailed>(*event).message, "second");
}

} // namespace
} // namespace vavu
