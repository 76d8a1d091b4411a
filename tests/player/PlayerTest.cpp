#include "player/Player.h"

#include "PlayerTestSupport.h"
#include "catalog/PersistedState.h"
#include "player/SessionRestore.h"
#include "support/TestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <regex>
#include <thread>
#include <unistd.h>

namespace vavu {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::file_exists;
using test::read_file_or_empty;
using test::TempDir;

constexpr const char* kMarker = "/tmp/qm_tv_playing";
constexpr const char* kPidFile = "/tmp/qm_tv_stream.pid";
constexpr const char* kSession = "/tmp/qm_tv_state.json";

// Every case runs in its own sandbox: the fixed /tmp paths are the case's
// own, and killall only reaches the case's own processes.
class PlayerTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!test::in_sandbox())
            GTEST_SKIP() << "needs the root sandbox (private /tmp and PID namespace)";
        // The first candidate never exists, so every case also checks that the player skips
        // missing engines and uses the script written by engine().
        config.engine_candidates = {dir.file("missing/play_stream.sh"), dir.file("play_stream.sh")};
        config.desktop = DesktopBackends::Disabled;
        // The capture starts before any Player exists, so log() sees every line a player prints.
        testing::internal::CaptureStdout();
        capturing = true;
    }
    void TearDown() override {
        // Assertion messages went into the capture too: show them on failure.
        if (capturing && HasFailure())
            std::cerr << testing::internal::GetCapturedStdout();
        else if (capturing)
            (void)testing::internal::GetCapturedStdout();
    }
    // Ends the stdout capture and returns everything logged.
    std::string log() {
        // Clearing the flag stops TearDown from ending the capture a second time.
        capturing = false;
        return testing::internal::GetCapturedStdout();
    }
    void engine(const std::string& body) {
        // The script is written only when a test calls engine(). Until then the second candidate
        // is missing too.
        test::write_script(dir.file("play_stream.sh"), "#!/bin/sh\n" + body);
    }
    PlayerStatus::Kind kind(Player& player) { return player.query_status().kind; }

    TempDir dir;
    PlayerConfig config;
    bool capturing = false;
};

// Builds a session record in the layout Player writes, with the PID and start time inserted
// unquoted as raw JSON numbers.
std::string session_json(const std::string& pid, const std::string& started_at = "1700000000") {
    return R"({"station_id":"vtv1","station_name":"VTV1","stream_url":"http://x/a.m3u8","frequency":"99.9","pid":)" +
           pid + R"(,"started_at":)" + started_at + "}";
}

TEST_F(PlayerTest, EngineRunsFromConnectingToPlayingToIdle) {
    // The script records its arguments with '|' after each one. It is connecting for 0.3 s, then
    // creates the marker and plays for 0.3 s, then exits with status 3.
    engine("printf '%s|' \"$@\" > '" + dir.file("args") + "'\nsleep 0.3\n: > " + kMarker +
           "\nsleep 0.3\nexit 3\n");
    Player player(config);
    player.start_stream("VTV1 HD Ă", "http://127.0.0.1/a.m3u8", "", "99.9");
    EXPECT_EQ(player.query_status(), PlayerStatus::connecting("VTV1 HD Ă"));
    EXPECT_EQ(player.current_station(), "VTV1 HD Ă");
    EXPECT_EQ(player.current_frequency(), "99.9");
    EXPECT_TRUE(player.stream_start_time().has_value());
    // The session file appears after the spawn, so its PID can be matched against the spawn log
    // line.
    ASSERT_TRUE(eventually([&] { return file_exists(kSession); }));
    ASSERT_TRUE(eventually([&] { return kind(player) == PlayerStatus::Kind::Playing; }));
    EXPECT_EQ(player.query_status(), PlayerStatus::playing("VTV1 HD Ă"));
    ASSERT_TRUE(eventually([&] { return kind(player) == PlayerStatus::Kind::Idle; }));
    // A second query after the child has ended, which the exit-line count below depends on.
    player.query_status();

    // The empty fallback still reaches the engine as its own argument.
    EXPECT_EQ(read_file_or_empty(dir.file("args")), "http://127.0.0.1/a.m3u8||");
    auto out = log();
    std::smatch spawned;
    ASSERT_TRUE(std::regex_search(
        out, spawned,
        std::regex(R"(\[Player\] Stream engine spawned successfully \(PID: (\d+)\))")));
    auto session = read_file_or_empty(kSession);
    // The station id is the name in lower case, including non-ASCII letters (Ă becomes ă). The PID
    // is the one in the spawn log line.
    auto expected_start =
        R"({"station_id":"vtv1 hd ă","station_name":"VTV1 HD Ă","stream_url":"http://127.0.0.1/a.m3u8","frequency":"99.9","pid":)" +
        spawned[1].str() + R"(,"started_at":)";
    EXPECT_EQ(session.substr(0, expected_start.size()), expected_start);
    // The start time must be ten digits of Unix seconds, closing the record.
    EXPECT_TRUE(std::regex_match(session.substr(expected_start.size()), std::regex(R"(\d{10}\})")));
    EXPECT_NE(out.find("[Player] Starting VA-VU video stream: VTV1 HD Ă (URL: "
                       "http://127.0.0.1/a.m3u8, Fallback: )\n"),
              std::string::npos);
    EXPECT_NE(out.find("[Player] Using VA-VU stream engine (" + dir.file("play_stream.sh") + ")\n"),
              std::string::npos);
    // An ended child stays in its slot, so every later query reports it again.
    auto exit_line = std::string("[Player] Stream process exited with status: exit status: 3\n");
    size_t count = 0;
    for (auto at = out.find(exit_line); at != std::string::npos; at = out.find(exit_line, at + 1))
        ++count;
    // Two reports: one from the poll that first saw Idle, and one from the explicit query after
    // it.
    EXPECT_EQ(count, 2u);
}

TEST_F(PlayerTest, FailedExitCheckLeavesTheStatusAlone) {
    engine("exit 0\n");
    Player player(config);
    player.start_stream("A", "http://x/a", "", "1");
    ASSERT_TRUE(eventually([&] { return file_exists(kSession); }));
    auto session = parse_persisted_state(read_file_or_empty(kSession));
    ASSERT_TRUE(session);
    // Someone else reaps the engine: the player can no longer ask about it.
    ASSERT_TRUE(wait_process(static_cast<pid_t>(session->pid)));
    std::this_thread::sleep_for(200ms); // the launcher puts the child in its slot
    // When the child check fails, the status stays connecting and the error is logged instead.
    EXPECT_EQ(player.query_status(), PlayerStatus::connecting("A"));
    EXPECT_NE(
        log().find("[Player] Error checking child status: No child processes (os error 10)\n"),
        std::string::npos);
}

TEST_F(PlayerTest, StopEndsTheEngineGroupThatIgnoresTerm) {
    // The script ignores SIGTERM, and its background sleep is what the PID file names. Stop must
    // still end the whole group.
    engine(std::string("trap '' TERM\nsleep 30 &\necho $! > ") + kPidFile + "\n: > " + kMarker +
           "\nwait\n");
    Player player(config);
    player.start_stream("A", "http://x/a", "http://x/b", "1");
    ASSERT_TRUE(eventually(
        [&] { return kind(player) == PlayerStatus::Kind::Playing && file_exists(kPidFile); }));
    player.stop_playback();

    EXPECT_EQ(player.query_status(), PlayerStatus::idle());
    EXPECT_EQ(player.current_station(), std::nullopt);
    EXPECT_EQ(player.stream_start_time(), std::nullopt);
    // Stopping clears the station and start time but keeps the last frequency.
    EXPECT_EQ(player.current_frequency(), "1");
    for (auto* path : {kMarker, kPidFile, kSession})
        EXPECT_FALSE(file_exists(path)) << path;
    EXPECT_TRUE(eventually([] { return test::other_live_processes().empty(); }, 2s));
    EXPECT_NE(log().find("[AudioPlayer] Terminating player process PID "), std::string::npos);
}

TEST_F(PlayerTest, StopWithNothingPlayingOnlyRunsTheFiveKillalls) {
    test::write_script(dir.file("killall"),
                       "#!/bin/sh\necho \"$*\" >> '" + dir.file("killall.log") + "'\n");
    config.killall_program = dir.file("killall");
    Player player(config);
    player.stop_playback();
    // Each name is killed with -9 in this order, even when nothing was started, and the player
    // logs nothing.
    EXPECT_EQ(read_file_or_empty(dir.file("killall.log")),
              "-9 play_stream.sh\n-9 curl\n-9 ffmpeg\n-9 aplay\n-9 mpv\n");
    EXPECT_EQ(player.query_status(), PlayerStatus::idle());
    EXPECT_EQ(log(), "");
}

TEST_F(PlayerTest, PidFileNamesTheOnlyProcessEverSignalled) {
    struct Case {
        std::string text;
        bool ends_bystander;
    };
    auto self = std::to_string(getpid());
    // Each maker turns the bystander's PID into PID-file text. Only a plain positive PID, with
    // optional surrounding whitespace, may be signalled. Zero, −1, 1, a negated PID and a value
    // past the 32-bit signed range must not be.
    for (auto make : {+[](const std::string& p) {
                          return Case{p + "\n", true};
                      },
                      +[](const std::string& p) {
                          return Case{"  " + p + "\n", true};
                      },
                      +[](const std::string&) {
                          return Case{"abc", false};
                      },
                      +[](const std::string&) {
                          return Case{"0", false};
                      },
                      +[](const std::string&) {
                          return Case{"-1", false};
                      },
                      +[](const std::string&) {
                          return Case{"1", false};
                      },
                      +[](const std::string& p) {
                          return Case{"-" + p, false};
                      },
                      +[](const std::string&) {
                          return Case{"2147483648", false};
                      }}) {
        // A fresh bystander per case, because a case that signals it ends it.
        pid_t bystander = test::spawn_bystander();
        ASSERT_GT(bystander, 0);
        auto c = make(std::to_string(bystander));
        test::write_file(kPidFile, c.text);
        // A fresh Player for each case, so stop_playback finds only this PID file.
        Player(config).stop_playback();
        EXPECT_FALSE(file_exists(kPidFile)) << c.text;
        // A case that must not end the bystander expects it still running.
        EXPECT_EQ(test::still_running(bystander), !c.ends_bystander) << c.text;
        ::kill(bystander, SIGKILL);
        (void)wait_process(bystander);
    }
    // The program's own id is never a target either.
    test::write_file(kPidFile, self);
    // The test process writes its own PID. It surviving this stop shows it was not signalled.
    Player(config).stop_playback();
    EXPECT_FALSE(file_exists(kPidFile));
}

// Session files as another run (or something else) may have left them.
struct SessionCase {
    std::string text;
    bool parses;          // a well-formed record (whatever its PID)
    bool names_bystander; // its PID is the live bystander's
};

// Each case: file text, whether restore_session should accept it as well-formed, and whether its
// PID is the live bystander's.
std::vector<SessionCase> session_cases(const std::string& bystander) {
    auto base = session_json(bystander);
    // Truncated text, a missing frequency, a duplicate pid key, negative, fractional or exponent
    // PIDs, a PID of 4294967296, a negative or 2^64 start time, and trailing text all fail to
    // parse. PIDs 0, 1, 2147483648 and the test's own PID parse but name no bystander.
    return {
        {base, true, true},
        {base.substr(0, base.size() - 5), false, false},
        {R"({"station_id":"a","station_name":"A","stream_url":"u","pid":)" + bystander +
             R"(,"started_at":1})",
         false, false},
        {R"({"station_id":"a","station_name":"A","stream_url":"u","frequency":"1","pid":)" +
             bystander + R"(,"pid":)" + bystander + R"(,"started_at":1})",
         false, false},
        {session_json("-" + bystander), false, false},
        {session_json(bystander + ".0"), false, false},
        {session_json(bystander + "e0"), false, false},
        {session_json("4294967296"), false, false},
        {session_json(bystander, "-1"), false, false},
        {session_json(bystander, "18446744073709551616"), false, false},
        {session_json("0"), true, false},
        {session_json("1"), true, false},
        {session_json("2147483648"), true, false},
        {session_json(std::to_string(getpid())), true, false},
        {base + " x", false, false},
    };
}

// Only a record that parses and names the bystander ends it. The file is removed in every case.
TEST_F(PlayerTest, StopKillsOnlyAValidSessionPidAndAlwaysDeletesTheFile) {
    pid_t bystander = test::spawn_bystander();
    for (auto const& c : session_cases(std::to_string(bystander))) {
        test::write_file(kSession, c.text);
        Player(config).stop_playback();
        EXPECT_FALSE(file_exists(kSession)) << c.text;
        EXPECT_EQ(test::still_running(bystander), !c.names_bystander) << c.text;
        // Respawns the bystander whenever a case ended it, so later cases still have a live
        // target.
        if (!test::still_running(bystander))
            bystander = test::spawn_bystander();
    }
    ::kill(bystander, SIGKILL);
}

TEST_F(PlayerTest, RestoreAcceptsOnlyALiveValidSession) {
    pid_t bystander = test::spawn_bystander();
    for (auto const& c : session_cases(std::to_string(bystander))) {
        test::write_file(kSession, c.text);
        // restore_session never signals anything, which is why the bystander must survive every
        // case.
        auto restored = restore_session(config);
        EXPECT_EQ(restored.status.kind,
                  c.names_bystander ? PlayerStatus::Kind::Playing : PlayerStatus::Kind::Idle)
            << c.text;
        // Unparsable files stay for the next stop; a record naming no live
        // process is a finished session and goes.
        EXPECT_EQ(file_exists(kSession), !c.parses || c.names_bystander) << c.text;
        EXPECT_TRUE(test::still_running(bystander));
    }
    ::kill(bystander, SIGKILL);
}

TEST_F(PlayerTest, RestoredSessionContinuesItsRunningTimeUntilTheEngineDies) {
    pid_t bystander = test::spawn_bystander();
    // The session claims a start 100 seconds ago in wall-clock seconds. The restored start time is
    // a steady_clock point about that far back.
    auto started = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    test::write_file(
        kSession, session_json(std::to_string(bystander), std::to_string(started.count() - 100)));
    auto restored = restore_session(config);
    EXPECT_EQ(restored.status, PlayerStatus::playing("VTV1"));
    EXPECT_EQ(restored.station, "VTV1");
    EXPECT_EQ(restored.frequency, "99.9");
    ASSERT_TRUE(restored.start_time);
    auto elapsed = std::chrono::steady_clock::now() - *restored.start_time;
    EXPECT_GE(elapsed, 99s);
    EXPECT_LE(elapsed, 102s);

    // A player built from the restored state follows the bystander's PID. It goes idle once that
    // process dies, but leaves the session file in place and logs only the reconnect line.
    Player player(config, restored);
    EXPECT_EQ(player.query_status(), PlayerStatus::playing("VTV1"));
    ::kill(bystander, SIGKILL);
    (void)wait_process(bystander);
    EXPECT_EQ(player.query_status(), PlayerStatus::idle());
    EXPECT_TRUE(file_exists(kSession));
    EXPECT_EQ(log(), "[AudioPlayer] Reconnected to background playback session (PID: " +
                         std::to_string(bystander) + ", station: VTV1)\n");
}

TEST_F(PlayerTest, SessionStartedInTheFutureCountsFromNow) {
    pid_t bystander = test::spawn_bystander();
    // A start time far in the future must not give a negative running time; counting starts from
    // now instead.
    test::write_file(kSession, session_json(std::to_string(bystander), "99999999999"));
    auto restored = restore_session(config);
    ASSERT_TRUE(restored.start_time);
    EXPECT_LT(std::chrono::steady_clock::now() - *restored.start_time, 2s);
    ::kill(bystander, SIGKILL);
}

TEST_F(PlayerTest, DeadSessionIsForgotten) {
    // The reaped "true" gives a PID that no longer names a process. A record holding it is
    // forgotten and its file deleted, while the unparsable "{" is kept.
    auto gone = spawn_process({"true"});
    ASSERT_TRUE(gone);
    (void)wait_process(*gone);
    test::write_file(kSession, session_json(std::to_string(*gone)));
    EXPECT_EQ(restore_session(config).status, PlayerStatus::idle());
    EXPECT_FALSE(file_exists(kSession));
    test::write_file(kSession, "{");
    restore_session(config);
    EXPECT_TRUE(file_exists(kSession));
}

TEST_F(PlayerTest, NoBackendGivesTheErrorStatus) {
    // The engine is missing and both desktop players point at paths that do not exist, so every
    // backend fails.
    config.engine_candidates = {dir.file("nowhere.sh")};
    config.desktop = DesktopBackends::Enabled;
    config.ffplay_program = dir.file("no-ffplay");
    config.mpv_program = dir.file("no-mpv");
    Player player(config);
    player.start_stream("A", "http://x/a", "http://x/b", "1");
    ASSERT_TRUE(eventually([&] { return kind(player) == PlayerStatus::Kind::Error; }));
    // The status carries the fixed error message the player shows for a stream that cannot be
    // opened.
    EXPECT_EQ(player.query_status(), PlayerStatus::error("Không thể mở luồng video"));
    EXPECT_NE(log().find("[Player] All video backends failed for http://x/a\n"), std::string::npos);
}

// ffplay and mpv stand-ins: the version probe fails but runs, playing records
// its arguments and waits.
void desktop_player(const std::string& path, const std::string& record) {
    // The version probe exits 1 yet counts as found because it ran. The playing run records its
    // arguments and then waits 30 s as a long-lived player.
    test::write_script(
        path,
        "#!/bin/sh\ncase \"$1\" in -version|--version) exit 1;; esac\nprintf '%s|' \"$@\" > '" +
            record + "'\nexec sleep 30\n");
}

TEST_F(PlayerTest, DesktopPlayersStandInForAMissingEngine) {
    struct Case {
        bool has_ffplay;
        const char* args;
    };
    // ffplay is preferred and gets -autoexit before the URL. Without it, mpv gets the URL alone.
    // The fallback URL goes to neither.
    for (auto c : {Case{true, "-autoexit|http://x/a|"}, Case{false, "http://x/a|"}}) {
        config.engine_candidates = {dir.file("nowhere.sh")};
        config.desktop = DesktopBackends::Enabled;
        config.ffplay_program = dir.file(c.has_ffplay ? "ffplay" : "no-ffplay");
        config.mpv_program = dir.file("mpv");
        desktop_player(dir.file("ffplay"), dir.file("args"));
        desktop_player(dir.file("mpv"), dir.file("args"));
        // Clears the previous case's record so the wait below sees only this case's arguments.
        std::remove(dir.file("args").c_str());
        Player player(config);
        player.start_stream("A", "http://x/a", "http://x/b", "1");
        ASSERT_TRUE(eventually([&] { return read_file_or_empty(dir.file("args")) == c.args; }));
        EXPECT_TRUE(
            eventually([&] { return player.query_status() == PlayerStatus::playing("A"); }));
        // A desktop player writes no session file, so restore_session cannot reconnect to it.
        EXPECT_FALSE(file_exists(kSession));
        player.stop_playback();
        EXPECT_TRUE(eventually([] { return test::other_live_processes().empty(); }, 2s));
    }
    auto out = log();
    EXPECT_NE(out.find("[Player] Desktop player spawned successfully (PID: "), std::string::npos);
}

// A probed desktop player that then cannot be started ends the attempt: the
// other player is not tried.
TEST_F(PlayerTest, DesktopPlayerThatCannotStartIsTheLastTry) {
    config.engine_candidates = {dir.file("nowhere.sh")};
    config.desktop = DesktopBackends::Enabled;
    config.ffplay_program = dir.file("ffplay");
    config.mpv_program = dir.file("mpv");
    // The probe runs, then the program is gone before it can be started.
    test::write_script(dir.file("ffplay"), "#!/bin/sh\nrm -f \"$0\"\n");
    desktop_player(dir.file("mpv"), dir.file("args"));
    Player player(config);
    player.start_stream("A", "http://x/a", "http://x/b", "1");
    ASSERT_TRUE(eventually([&] { return kind(player) == PlayerStatus::Kind::Error; }));
    EXPECT_EQ(player.query_status(), PlayerStatus::error("Không thể mở luồng video"));
    // mpv never ran, because its record file was never written.
    EXPECT_FALSE(file_exists(dir.file("args")));
    EXPECT_NE(log().find("[Player] All video backends failed for http://x/a\n"), std::string::npos);
}

TEST_F(PlayerTest, EngineThatCannotStartFallsBackToTheDesktop) {
    engine("exit 0\n");
    // The engine script exists, but the shell meant to run it does not, so spawning the engine
    // fails with ENOENT and the desktop ffplay takes over.
    config.shell_program = dir.file("no-shell");
    config.desktop = DesktopBackends::Enabled;
    config.ffplay_program = dir.file("ffplay");
    desktop_player(dir.file("ffplay"), dir.file("args"));
    Player player(config);
    player.start_stream("A", "http://x/a", "", "1");
    ASSERT_TRUE(eventually([&] { return kind(player) == PlayerStatus::Kind::Playing; }));
    player.stop_playback();
    EXPECT_NE(
        log().find(
            "[Player] Failed to spawn play_stream.sh: No such file or directory (os error 2)\n"),
        std::string::npos);
}

// A launcher still probing when the user stops must neither revive the
// status nor leave its player running.
TEST_F(PlayerTest, StaleLauncherEndsItsOwnPlayer) {
    config.engine_candidates = {dir.file("nowhere.sh")};
    config.desktop = DesktopBackends::Enabled;
    config.ffplay_program = dir.file("ffplay");
    // The probe takes 0.4 s, long enough for stop_playback to run while the launcher is still
    // probing.
    test::write_script(dir.file("ffplay"),
                       "#!/bin/sh\ncase \"$1\" in -version) sleep 0.4; exit 0;; esac\n: > '" +
                           dir.file("started") + "'\nexec sleep 30\n");
    Player player(config);
    player.start_stream("A", "http://x/a", "", "1");
    player.stop_playback();
    // Waits past the probe, so a launcher that goes on to start ffplay would have done so before
    // the checks.
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(eventually([] { return test::other_live_processes().empty(); }, 3s));
    EXPECT_EQ(player.query_status(), PlayerStatus::idle());
}

} // namespace
} // namespace vavu
