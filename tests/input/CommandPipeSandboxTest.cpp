// Pipe reader cases that need root: a file at the pipe path that cannot be
// removed (a bind mount point makes unlink fail with EBUSY).
#include "ActionWait.h"
#include "input/CommandPipeReader.h"
#include "support/RunningProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace vavu {
namespace {

TEST(CommandPipeSandbox, UnremovableRegularFileIsNeverReadAsCommands) {
    VAVU_REQUIRE_SANDBOX();
    const std::string fifo = "/tmp/stuck_cmd";
    test::write_file("/tmp/stuck_source", "up\n");
    test::write_file(fifo, "");
    ASSERT_EQ(::mount("/tmp/stuck_source", fifo.c_str(), nullptr, MS_BIND, nullptr), 0);
    auto [sender, receiver] = ActionQueue::create();
    std::thread([sender, config = CommandPipeConfig{.fifo_path = fifo}] {
        run_command_pipe_reader(sender, config);
    }).detach();

    EXPECT_TRUE(test::drain_after(receiver, std::chrono::milliseconds(300)).empty());
    ASSERT_EQ(::umount2(fifo.c_str(), MNT_DETACH), 0); // now the FIFO can take its place
    struct stat status {};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(::stat(fifo.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(test::send_command("down\n", std::chrono::seconds(5), fifo));
    EXPECT_EQ(test::wait_for_actions(receiver, 1), std::vector{Action::Down});
}

} // namespace
} // namespace vavu
