/*
 * Drives Shell one iteration at a time through fake ports, a ten-channel catalog and a favourites
 * file in a temporary folder. press() sends its actions on the queue and then runs one iteration;
 * the tests expect that iteration to apply every queued action in order and draw exactly one
 * frame. Update-check results come back through the senders the fake workers record, and new
 * catalogs through update_sender(). Both are taken up by a later iteration, often an empty press.
 * The tests cover navigation, the favourites tab, the exit and update dialogs, one worker of each
 * kind, and the sleep timer.
 */
#include "main/Shell.h"

#include "FakePorts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

using namespace std::chrono_literals;
using test::FakeDisplay;
using test::FakePlayback;
using test::FakeSystem;
using test::FakeWorkers;

Channel channel(std::string id, std::string category) {
    Channel c;
    c.id = id;
    c.name = "Name " + id;
    c.category = std::move(category);
    c.stream_url = "http://127.0.0.1/" + id + ".m3u8";
    // The fallback repeats the stream address, so either one reaches the same place.
    c.fallback_url = c.stream_url;
    c.frequency = "Live Stream";
    return c;
}

ChannelCatalog fixture_catalog() {
    ChannelCatalog catalog;
    catalog.version = "1";
    catalog.categories = {
        {"all", "Tất Cả", "All"}, {"news", "Tin", "News"}, {"kids", "Trẻ", "Kids"}};
    // c0 to c5 go to news (six channels) and c6 to c9 to kids (four); no channel uses the all
    // category.
    for (int i = 0; i < 10; ++i)
        catalog.channels.push_back(channel("c" + std::to_string(i), i < 6 ? "news" : "kids"));
    return catalog;
}

// A shell wired to fakes, with its favourites file in a private folder.
struct ShellFixture : testing::Test {
    test::TempDir dir;
    FakePlayback playback;
    FakeDisplay display;
    FakeWorkers workers;
    FakeSystem system;
    std::pair<ActionSender, ActionReceiver> queue = ActionQueue::create();
    // A copy of the sender is kept because queue.second is moved into shell, and members are built
    // in declaration order, so queue and this copy exist before shell takes the receiver.
    ActionSender actions = queue.first;
    // The first two paths lie in a folder that is never created; the tests read the saved set back
    // from the third.
    FavoritesLocation favorites_location{dir.file("none/favorites.json"), dir.file("none"),
                                         dir.file("favorites.json")};
    Shell shell{ShellPorts{playback, display, workers, system},
                LoadedCatalog{fixture_catalog(), "channels.json"}, FavoritesSet{},
                favorites_location, std::move(queue.second)};

    // An empty list still runs one iteration, which is how worker events, catalog updates and
    // clock changes get taken up.
    void press(std::initializer_list<Action> list) {
        for (auto a : list)
            actions.send(a);
        shell.run_iteration();
    }
};

TEST_F(ShellFixture, QueuedActionsAreAllAppliedInOrderBeforeTheFrame) {
    testing::internal::CaptureStdout();
    press({Action::NextCategory, Action::Down, Action::Down});
    auto out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[Main] Received action: NextCategory\n[Main] Received action: Down\n"
                   "[Main] Received action: Down\n");
    // NextCategory moves from all (0) to news (1), and two Downs move from row 0 to row 2; news
    // holds six channels.
    EXPECT_EQ(shell.position(), (GuidePosition{1, 2}));
    EXPECT_EQ(display.frames, 1);
    EXPECT_EQ(display.last_channels, 6u);
}

TEST_F(ShellFixture, FavouritesCategoryComesAndGoesWithTheSet) {
    // Down selects c1 and the toggle saves it; the set now being non-empty appends a fourth, fav,
    // category.
    press({Action::Down, Action::ToggleFavorite});
    ASSERT_EQ(shell.categories().size(), 4u);
    EXPECT_EQ(shell.categories().back()->id, "fav");
    EXPECT_EQ(test::read_file_or_empty(dir.file("favorites.json")), "[\n  \"c1\"\n]");

    // PrevCategory from category 0 wraps to the last, which is now fav at index 3, holding one
    // channel.
    press({Action::PrevCategory}); // wraps to the favourites tab
    EXPECT_EQ(shell.position().category, 3u);
    EXPECT_EQ(shell.view().size(), 1u);
    press({Action::ToggleFavorite});
    press({});
    EXPECT_EQ(shell.categories().size(), 3u);
    // With the set empty again the fav tab goes away; index 3 is then out of range for three
    // categories and comes back to 0.
    EXPECT_EQ(shell.position().category, 0u);
    EXPECT_EQ(test::read_file_or_empty(dir.file("favorites.json")), "[]");
}

TEST_F(ShellFixture, NewCatalogKeepsTheSelectionOnItsLastChannel) {
    // Two Rights from row 0 jump four each: 4, then 8.
    press({Action::Right, Action::Right}); // selection 8
    ChannelCatalog smaller = fixture_catalog();
    smaller.channels.resize(3);
    // Only three channels remain, so row 8 is clamped to the last row, 2, and the status reports
    // the new count.
    shell.update_sender().send(ChannelsUpdated{smaller});
    press({});
    EXPECT_EQ(shell.position().selection, 2u);
    EXPECT_EQ(shell.update_status(), UpdateStatus(UpdateChannelsUpdated{3}));
}

TEST_F(ShellFixture, ExitWhileNothingPlaysEndsCleanly) {
    // An error status counts as not playing, so Exit skips the dialog, stops playback and exits
    // with status 0.
    playback.status = PlayerStatus::error("no engine");
    testing::internal::CaptureStdout();
    press({Action::Exit});
    auto out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[Main] Clean exit (not playing).\n"), std::string::npos);
    EXPECT_EQ(playback.calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(system.exit_status, 0);
}

TEST_F(ShellFixture, ExitDialogPaths) {
    struct Case {
        Action choice;
        std::optional<int> status;
        bool stopped;
        ScreenMode mode;
    };
    // Confirm exits with 10 and no stop; Cancel stops and exits with 0; Exit or OtaUpdate close
    // the dialog to the guide; Down leaves the dialog open.
    for (auto c : {Case{Action::Confirm, 10, false, ScreenMode::ExitDialog},
                   Case{Action::Cancel, 0, true, ScreenMode::ExitDialog},
                   Case{Action::Exit, std::nullopt, false, ScreenMode::Guide},
                   Case{Action::OtaUpdate, std::nullopt, false, ScreenMode::Guide},
                   Case{Action::Down, std::nullopt, false, ScreenMode::ExitDialog}}) {
        playback.calls.clear();
        // A connecting status counts as playing, so the Exit below opens the dialog instead of
        // leaving at once.
        playback.status = PlayerStatus::connecting("X");
        system.exit_status.reset();
        press({Action::Exit});
        ASSERT_EQ(shell.mode(), ScreenMode::ExitDialog);
        press({c.choice});
        EXPECT_EQ(system.exit_status, c.status) << action_name(c.choice);
        EXPECT_EQ(!playback.calls.empty(), c.stopped) << action_name(c.choice);
        EXPECT_EQ(shell.mode(), c.mode) << action_name(c.choice);
        // Closes any dialog still open, so the next case starts from the guide.
        if (shell.mode() == ScreenMode::ExitDialog)
            press({Action::Exit});
    }
    EXPECT_TRUE(workers.checks.empty()) << "OtaUpdate in the exit dialog starts no check";
}

TEST_F(ShellFixture, UpdateFlowInstallsOnlyAnOfferedUrl) {
    press({Action::OtaUpdate});
    EXPECT_EQ(shell.mode(), ScreenMode::UpdateDialog);
    EXPECT_EQ(shell.update_status(), UpdateStatus(UpdateChecking{}));
    // The check is handed the catalog path the shell was loaded from.
    EXPECT_EQ(workers.checks, std::vector<std::string>{"channels.json"});

    press({Action::Confirm}); // nothing offered yet
    EXPECT_TRUE(workers.installs.empty());

    // Fields in order: id, version, download URL, channels URL, summary, sha256, signature.
    workers.senders.back().send(
        ManifestReady{OtaManifest{"id", "2.0.0", "https://x/p.zip", "", "", "5eed", "c2lnbg=="}});
    press({});
    EXPECT_EQ(shell.update_status(), UpdateStatus(UpdateAvailable{"2.0.0", "https://x/p.zip"}));
    // Cancel closes the dialog and OtaUpdate starts a second check; that check's failure does not
    // clear the earlier offer.
    press({Action::Cancel, Action::OtaUpdate});
    workers.senders.back().send(UpdateCheckFailed{"Network request failed: x"});
    press({Action::Confirm}); // the earlier offer still counts
    EXPECT_EQ(workers.installs, std::vector<std::string>{"https://x/p.zip"});
    // The installer checks the package against what the offering manifest said.
    EXPECT_EQ(workers.install_signatures, (std::vector<PackageSignature>{{"5eed", "c2lnbg=="}}));
    EXPECT_EQ(shell.update_status(), UpdateStatus(UpdateDownloading{0.0f}));
}

TEST_F(ShellFixture, OneWorkerOfEachKindAtATime) {
    // With the fake check still running, further OtaUpdate presses start no second check.
    workers.keep_running = true;
    press({Action::OtaUpdate, Action::OtaUpdate, Action::OtaUpdate});
    EXPECT_EQ(workers.checks.size(), 1u);
    EXPECT_EQ(shell.update_status(), UpdateStatus(UpdateChecking{}));
}

TEST_F(ShellFixture, ARequestThatStartsNoCheckKeepsTheStatus) {
    workers.keep_running = true;
    press({Action::OtaUpdate});
    workers.senders.back().send(
        ManifestReady{OtaManifest{"id", "2.0.0", "https://x/p.zip", "", "", "", ""}});
    press({});
    // The check has reported but is not over yet: this request starts none.
    press({Action::Cancel, Action::OtaUpdate});
    EXPECT_EQ(workers.checks.size(), 1u);
    EXPECT_EQ(shell.mode(), ScreenMode::UpdateDialog);
    EXPECT_EQ(shell.update_status(), UpdateStatus(UpdateAvailable{"2.0.0", "https://x/p.zip"}));
}

TEST_F(ShellFixture, SleepTimerExpiryStopsPlaybackEvenWhenIdle) {
    // One MuteToggle sets the sleep timer to 15 minutes (900 s): at 899 s it still runs, and at
    // 901 s it has expired.
    press({Action::MuteToggle});
    system.time += 899s;
    press({});
    EXPECT_TRUE(shell.sleep_timer().active());
    EXPECT_TRUE(playback.calls.empty());
    system.time += 2s;
    testing::internal::CaptureStdout();
    press({});
    auto out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[SleepTimer] Timer expired! Stopping audio playback."), std::string::npos);
    // Expiry calls stop even though nothing was playing.
    EXPECT_EQ(playback.calls, std::vector<std::string>{"stop"});
    EXPECT_FALSE(shell.sleep_timer().active());
    EXPECT_EQ(shell.mode(), ScreenMode::Guide);
}

TEST_F(ShellFixture, VolumeAndFavouritesWorkInDialogs) {
    // The update dialog is open here: VolumeUp reaches playback as +5 and ToggleFavorite saves the
    // selected c0.
    press({Action::OtaUpdate, Action::VolumeUp, Action::ToggleFavorite, Action::Down});
    EXPECT_EQ(playback.calls, std::vector<std::string>{"volume 5"});
    EXPECT_TRUE(shell.favorites().contains("c0"));
    EXPECT_EQ(shell.position().selection, 0u) << "navigation is inert in dialogs";
}

TEST_F(ShellFixture, CancelInTheGuideStopsABackgroundStream) {
    // A stream playing behind the guide is stopped by Cancel, and the guide stays up.
    playback.status = PlayerStatus::playing("X");
    press({Action::Cancel});
    EXPECT_EQ(playback.calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(shell.mode(), ScreenMode::Guide);
}

} // namespace
} // namespace vavu
