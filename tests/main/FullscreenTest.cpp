/*
 * Tests the full-screen playback run over four channels A to D, using fake playback, display,
 * worker and system ports. Each test fills the action queue or sets hooks on the fake system
 * (marker, on_sleep) before calling run(). run() builds a FullscreenMode over the view and the
 * shared selection, runs it to the end and keeps everything it printed in log. The assertions then
 * read the fakes' recorded calls and counters, the log, and the selection the mode left behind.
 */
#include "FakePorts.h"
#include "main/FullscreenMode.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

using namespace std::chrono_literals;

// Four channels and a full-screen run over them, driven by a manual clock.
struct FullscreenFixture : testing::Test {
    std::vector<Channel> channels;
    // Holds pointers into channels, so channels must not grow after the constructor fills this, or
    // every pointer here would dangle.
    std::vector<const Channel*> view;
    test::FakePlayback playback;
    test::FakeDisplay display;
    test::FakeWorkers workers;
    test::FakeSystem system;
    std::pair<ActionSender, ActionReceiver> queue = ActionQueue::create();
    // Starts at 1, so a default run opens on B; the mode writes its final channel back here, which
    // is why a test can read 2 (C) after run().
    size_t selection = 1;
    std::string log;

    FullscreenFixture() {
        for (auto name : {"A", "B", "C", "D"}) {
            Channel c;
            c.name = name;
            c.stream_url = std::string("http://h/") + name;
            channels.push_back(c);
        }
        // Filled only after every push_back, so no later reallocation moves the channels these
        // pointers aim at.
        for (auto const& c : channels)
            view.push_back(&c);
    }

    void run() {
        testing::internal::CaptureStdout();
        // The mode gets the receiving end of the queue, so actions sent through queue.first before
        // or during run() reach it in order.
        FullscreenMode mode({playback, display, workers, system}, queue.second, view, selection);
        mode.run();
        log = testing::internal::GetCapturedStdout();
    }
    auto started() { return system.time; }
};

TEST_F(FullscreenFixture, ConnectingPageUntilTheMarkerThenNothingIsDrawn) {
    auto entered = system.time;
    // The marker turns true 200 ms after entry, which ends the connecting page.
    system.marker = [&] { return system.time - entered >= 200ms; };
    system.on_sleep = [&] {
        // Cancel at 1 s ends the run; this path stops playback once and resets the pan once.
        if (system.time - entered >= 1s)
            queue.first.send(Action::Cancel);
    };
    run();
    EXPECT_EQ(display.connecting.size(), 4u); // passes at 0, 50, 100, 150 ms
    // Passes at 200 to 950 ms draw nothing but still let a window hear keys.
    EXPECT_EQ(display.idles, 16);
    EXPECT_EQ(display.connecting.front(), "B");
    EXPECT_EQ(playback.calls, (std::vector<std::string>{"start B", "stop"}));
    EXPECT_EQ(display.pan_resets, 1);
    EXPECT_EQ(log, "[Main] Entering Fullscreen TV Video Mode: B (http://h/B)\n"
                   "[Main] Stream active! Yielding /dev/fb0 to FFmpeg.\n"
                   "[Main] Exiting Fullscreen TV Video Mode...\n"
                   "[Main] Resumed TV Guide UI rendering\n");
}

TEST_F(FullscreenFixture, QueuedSwitchesAreTakenOnePerPassAndStopAtTheEnds) {
    for (auto a :
         {Action::Down, Action::Down, Action::Down, Action::Down, Action::Up, Action::Cancel})
        queue.first.send(a);
    // Starting at A lets the four Downs run into the last channel: B, C and D start, and the
    // fourth Down starts nothing.
    selection = 0;
    run();
    // Down from A: B, C, D, then nothing at the last channel; Up back to C.
    EXPECT_EQ(playback.calls, (std::vector<std::string>{"start A", "start B", "start C", "start D",
                                                        "start C", "stop"}));
    EXPECT_EQ(selection, 2u);
    EXPECT_NE(log.find("[Main] Fast channel switch to: D\n"), std::string::npos);
    EXPECT_EQ(display.connecting.back(), "C");
}

TEST_F(FullscreenFixture, ADeadStreamIsNoticedOnlyAfterTheGracePeriod) {
    auto entered = system.time;
    SystemPort::Clock::time_point noticed{};
    system.on_sleep = [&] {
        if (system.time - entered >= 1s)
            playback.status = PlayerStatus::idle();
    };
    // The stream reports connecting, then idle from 1 s onward, so the exit can only come once the
    // grace period has run out.
    playback.status = PlayerStatus::connecting("B");
    run();
    noticed = system.time;
    // Between 8 s and 8 s plus 100 ms after entry: the loss is seen on the first pass after an 8 s
    // grace.
    EXPECT_GT(noticed - entered, 8s);
    EXPECT_LE(noticed - entered, 8s + 100ms);
    // Losing the stream leaves without a stop call or a pan reset, and logs its own exit line
    // instead of the Cancel one.
    EXPECT_EQ(playback.calls, (std::vector<std::string>{"start B"})) << "no stop on this path";
    EXPECT_EQ(display.pan_resets, 0);
    EXPECT_NE(log.find("[Main] Stream stopped or lost connection. Exiting fullscreen.\n"
                       "[Main] Resumed TV Guide UI rendering\n"),
              std::string::npos);
    EXPECT_EQ(log.find("Exiting Fullscreen TV Video Mode..."), std::string::npos);
}

TEST_F(FullscreenFixture, ASwitchRestartsTheGracePeriod) {
    auto entered = system.time;
    system.on_sleep = [&] {
        // Right at exactly 7 s, still inside the grace, moves to C; the stream is made to die only
        // after that second start.
        if (system.time - entered == 7s)
            queue.first.send(Action::Right);
        if (system.time - entered >= 1s && playback.calls.size() == 2)
            playback.status = PlayerStatus::idle();
    };
    run();
    // More than 15 s is 7 s plus a fresh 8 s grace counted from the switch.
    EXPECT_GT(system.time - entered, 15s);
    EXPECT_EQ(selection, 2u);
}

TEST_F(FullscreenFixture, OtherButtonsAreIgnoredWhileWatching) {
    for (auto a : {Action::ToggleFavorite, Action::Confirm, Action::NowPlayingToggle,
                   Action::OtaUpdate, Action::MuteToggle, Action::VolumeDown, Action::Exit})
        queue.first.send(a);
    run();
    // Of these buttons only VolumeDown reaches playback, as a step of -5, and OtaUpdate starts no
    // update check.
    EXPECT_EQ(playback.calls, (std::vector<std::string>{"start B", "volume -5", "stop"}));
    EXPECT_TRUE(workers.checks.empty());
}

} // namespace
} // namespace vavu
