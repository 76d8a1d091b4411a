// The whole program as a user meets it: the real va-vu binary in a private
// namespace, driven through its command pipe, with a fixture stream engine.
#include "support/EndToEndFixtures.h"
#include "support/RunningProgram.h"
#include "support/TestSupport.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace vavu::test {
namespace {

// stol throws on an empty or non-numeric file, and that case becomes -1.
pid_t pid_from_file(const std::string& path) {
    try {
        return static_cast<pid_t>(std::stol(read_file_or_empty(path)));
    } catch (...) {
        return -1;
    }
}

// A failed ASSERT here returns only from this helper, so the caller goes on. The status is
// compared by its text form, so a signal death shows up as a readable mismatch.
void expect_exit_status(RunningProgram& program, int expected,
                        std::chrono::milliseconds timeout = 10s) {
    auto status = program.wait_exit(timeout);
    ASSERT_TRUE(status) << "the program is still running";
    EXPECT_EQ(status->to_string(), "exit status: " + std::to_string(expected));
}

// Tests add entries to env before calling start(), and every launch inherits TRIMUI_SIMULATOR=1.
struct ShellEndToEnd : testing::Test {
    TempDir dir;
    std::map<std::string, std::string> env{{"TRIMUI_SIMULATOR", "1"}};

    // Outside the root sandbox these tests would touch the shared /tmp paths, so they skip. The
    // catalog and the fixture engine script go into the working directory the program starts in.
    void SetUp() override {
        if (!in_sandbox())
            GTEST_SKIP() << "needs the root sandbox";
        write_file(dir.file("channels.json"), kEndToEndCatalog);
        mkdir(dir.file("bin").c_str(), 0755);
        write_script(dir.file("bin/play_stream.sh"), kEndToEndEngine);
    }

    // A non-empty extra_argv becomes a command prefix, with the binary appended last. Waiting for
    // the seven-channel load line means every test begins with the catalog in place.
    std::unique_ptr<RunningProgram> start(std::vector<std::string> extra_argv = {}) {
        ProgramOptions options;
        options.working_directory = dir.path();
        options.env = env;
        if (!extra_argv.empty()) {
            options.argv = std::move(extra_argv);
            options.argv.push_back(binary_path());
        }
        auto program = std::make_unique<RunningProgram>(options);
        EXPECT_TRUE(program->wait_for_line("[Catalog] Loaded 7 channels from ./channels.json"));
        return program;
    }

    // Several commands can go in one call, separated by newlines, as the four-DOWN test does.
    void command(const std::string& text) { ASSERT_TRUE(send_command(text + "\n")); }
};

TEST_F(ShellEndToEnd, CategoriesWrapAndConfirmPlaysTheSelectedChannel) {
    auto va = start();
    // After the tab switch, A plays the second kids channel, so the selection starts at the first
    // channel of a newly chosen tab.
    command("L1"); // from "all" back to the last tab, "kids"
    command("DOWN");
    command("A");
    EXPECT_TRUE(va->wait_for_line("[Main] Entering Fullscreen TV Video Mode: Kids Two"));
    command("B");
    EXPECT_TRUE(va->wait_for_line("[Main] Resumed TV Guide UI rendering"));
    command("R1"); // wraps to "all"
    command("A");
    EXPECT_TRUE(va->wait_for_line("[Main] Entering Fullscreen TV Video Mode: News One"));
    command("B");
    command("EXIT");
    expect_exit_status(*va, 0);
}

TEST_F(ShellEndToEnd, FavouritesTabAppearsAndDisappears) {
    auto va = start();
    command("DOWN");
    command("DOWN");
    // The three DOWN presses go n1 to n2 to k1 in the "all" tab.
    command("FAV"); // n1, n2, k1: k1 becomes a favourite
    EXPECT_TRUE(va->wait_for_line("[Favorites] Added k1 to favorites"));
    // The favourites file is written as an indented JSON array, so the exact text is compared.
    EXPECT_TRUE(eventually(
        [&] { return read_file_or_empty(dir.file("favorites.json")) == "[\n  \"k1\"\n]"; }));
    command("L1"); // the favourites tab is now last
    command("A");
    EXPECT_TRUE(va->wait_for_line("[Main] Entering Fullscreen TV Video Mode: Kids One"));
    command("B");
    EXPECT_TRUE(va->wait_for_line("[Main] Resumed TV Guide UI rendering"));
    command("FAV");
    EXPECT_TRUE(va->wait_for_line("[Favorites] Removed k1 from favorites"));
    EXPECT_TRUE(eventually([&] { return read_file_or_empty(dir.file("favorites.json")) == "[]"; }));
    // With the tab gone, the guide falls back to "all" with its first channel selected.
    command("A"); // the tab vanished: back on "all", first channel
    EXPECT_TRUE(va->wait_for_line("[Main] Entering Fullscreen TV Video Mode: News One"));
}

TEST_F(ShellEndToEnd, WatchSwitchAndGoBackLeavesNothingRunning) {
    auto va = start();
    command("A");
    ASSERT_TRUE(va->wait_for_line("[Main] Stream active! Yielding /dev/fb0 to FFmpeg."));
    ASSERT_TRUE(eventually([&] { return file_exists("/tmp/qm_tv_state.json"); }));
    command("DOWN");
    ASSERT_TRUE(va->wait_for_line("[Main] Fast channel switch to: News Two"));
    // The second "Stream active!" line means the switched-to stream started, so the PID file now
    // names its decoder.
    ASSERT_TRUE(eventually([&] { return va->count_lines("Stream active!") == 2; }));
    pid_t decoder = pid_from_file("/tmp/qm_tv_stream.pid");
    ASSERT_TRUE(process_running(decoder));
    command("B");
    ASSERT_TRUE(va->wait_for_line("[Main] Resumed TV Guide UI rendering"));
    // Leaving fullscreen once after a switch must log a single exit, and must stop the decoder and
    // remove all three /tmp files.
    EXPECT_EQ(va->count_lines("[Main] Exiting Fullscreen TV Video Mode..."), 1u);
    EXPECT_TRUE(eventually([&] { return !process_running(decoder); }));
    EXPECT_FALSE(file_exists("/tmp/qm_tv_playing"));
    EXPECT_FALSE(file_exists("/tmp/qm_tv_state.json"));
    EXPECT_FALSE(file_exists("/tmp/qm_tv_stream.pid"));
    // The guide's selection followed the switch.
    command("A");
    EXPECT_TRUE(va->wait_for_line("[Main] Entering Fullscreen TV Video Mode: News Two"));
}

TEST_F(ShellEndToEnd, ADyingStreamIsNoticedAfterTheGracePeriod) {
    // ENGINE_LIFETIME makes the fixture engine end on its own, so the program must detect the loss
    // itself.
    env["ENGINE_LIFETIME"] = "1";
    auto va = start();
    auto entered = std::chrono::steady_clock::now();
    command("A");
    ASSERT_TRUE(
        va->wait_for_line("[Main] Stream stopped or lost connection. Exiting fullscreen.", 20s));
    // The loss must not be reported within 8 seconds of A, so there is a grace period. That path
    // logs its own message, not the normal exit line.
    EXPECT_GE(std::chrono::steady_clock::now() - entered, 8s);
    EXPECT_TRUE(va->wait_for_line("[Main] Resumed TV Guide UI rendering"));
    EXPECT_EQ(va->count_lines("Exiting Fullscreen TV Video Mode..."), 0u);
}

TEST_F(ShellEndToEnd, FourQueuedDownsSwitchFourTimes) {
    auto va = start();
    command("L1"); // kids: five channels
    command("A");
    ASSERT_TRUE(va->wait_for_line("[Main] Entering Fullscreen TV Video Mode: Kids One"));
    // Four DOWNs arrive in one write, and each must be handled: Kids One plus four steps reaches
    // Kids Five, and the switch line is counted four times.
    command("DOWN\nDOWN\nDOWN\nDOWN");
    ASSERT_TRUE(va->wait_for_line("[Main] Fast channel switch to: Kids Five"));
    EXPECT_EQ(va->count_lines("[Main] Fast channel switch to:"), 4u);
    command("B");
    EXPECT_TRUE(va->wait_for_line("[Main] Resumed TV Guide UI rendering"));
}

TEST_F(ShellEndToEnd, BackgroundExitThenReconnectThenFullExit) {
    // The engine is a child of this test process, which is why it is reaped with waitpid below.
    pid_t engine = start_background_session();
    {
        auto va = start();
        EXPECT_TRUE(
            va->wait_for_line("[AudioPlayer] Reconnected to background playback session (PID: " +
                              std::to_string(engine) + ", station: Kids Two)"));
        command("MENU");
        command("A"); // in the exit dialog: keep playing in the background
        // Exit status 10 signals background playback. The engine and its state file must outlive
        // the program.
        expect_exit_status(*va, 10);
        EXPECT_TRUE(va->wait_for_line(
            "[Main] Background Playback Mode selected! Audio daemon will remain active."));
    }
    EXPECT_TRUE(process_running(engine));
    EXPECT_TRUE(file_exists("/tmp/qm_tv_state.json"));
    {
        auto va = start();
        EXPECT_TRUE(va->wait_for_line("[AudioPlayer] Reconnected to background playback session"));
        command("EXIT");
        // The first EXIT opens the exit dialog and the second closes it, leaving MENU to open it
        // again for B.
        command("EXIT"); // closes the dialog again
        command("MENU");
        command("B"); // full exit
        // Full exit stops the engine too, so 15 seconds are allowed instead of the default 10.
        expect_exit_status(*va, 0, 15s);
        EXPECT_TRUE(va->wait_for_line(
            "[Main] Full Exit selected. Stopping playback and returning to MainUI."));
    }
    // It is our child: reap it once killed, or the zombie still answers kill(0).
    EXPECT_TRUE(eventually([&] { return waitpid(engine, nullptr, WNOHANG) == engine; }));
    EXPECT_FALSE(file_exists("/tmp/qm_tv_state.json"));
}

TEST_F(ShellEndToEnd, CleanExitWhenNothingPlays) {
    auto va = start();
    command("EXIT");
    expect_exit_status(*va, 0);
    // The clean-exit line must be the very last line logged.
    auto lines = va->lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[Main] Clean exit (not playing).");
}

// Without a desktop display the simulator tries no window and says nothing
// about one; a display that cannot be reached costs one notice line and
// changes nothing else.
TEST_F(ShellEndToEnd, NoWindowWithoutAReachableDisplay) {
    // DISPLAY is set only for this run and erased afterwards, so the next run starts without it.
    auto run = [&](std::optional<std::string> display) {
        if (display)
            env["DISPLAY"] = *display;
        auto va = start();
        command("DOWN");
        EXPECT_TRUE(va->wait_for_line("[Main] Received action: Down"));
        command("EXIT");
        expect_exit_status(*va, 0);
        env.erase("DISPLAY");
        return va->lines();
    };
    auto without = run(std::nullopt);
    for (auto const& line : without)
        EXPECT_EQ(line.find("[Window]"), std::string::npos) << line;
    // Nothing listens on this display in the sandbox's fresh /tmp.
    auto unreachable = run("unix:/nonexistent-vavu-display");
    auto notice = std::find_if(unreachable.begin(), unreachable.end(), [](auto const& line) {
        return line.starts_with("[Window] Notice: Could not open the desktop window (");
    });
    ASSERT_NE(notice, unreachable.end());
    unreachable.erase(notice);
    // Apart from the one notice, the output with an unreachable display must equal the output
    // without any display.
    EXPECT_EQ(unreachable, without);
}

TEST_F(ShellEndToEnd, SurvivesALauncherThatStopsReadingItsLog) {
    int log_pipe[2];
    ASSERT_EQ(pipe(log_pipe), 0);
    // Only the write end stays open, so each write by the child fails with a broken pipe.
    close(log_pipe[0]); // nobody reads: every log line now hits a broken pipe
    pid_t pid = fork();
    if (pid == 0) {
        dup2(log_pipe[1], 1);
        if (chdir(dir.path().c_str()) != 0)
            _exit(126);
        setenv("TRIMUI_SIMULATOR", "1", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execl(binary_path().c_str(), binary_path().c_str(), nullptr);
        _exit(127);
    }
    // The parent drops its copy of the write end, so the child holds the only one. Commands still
    // arrive through send_command, independent of the child's stdout.
    close(log_pipe[1]);
    command("EXIT");
    int status = 0;
    ASSERT_TRUE(eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
    EXPECT_EQ(ExitStatus::from_wait_status(status).to_string(), "exit status: 0");
}

// What others may leave at the program's fixed read paths: it starts, runs
// and exits cleanly whatever is there.
TEST_F(ShellEndToEnd, SpecialFilesAtTheStatePathsNeitherStallNorCrashIt) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> plant;
    };
    const Case cases[] = {
        {"FIFO as session file", [](auto&) { mkfifo("/tmp/qm_tv_state.json", 0666); }},
        {"session file linked to /dev/zero",
         [](auto&) { symlink("/dev/zero", "/tmp/qm_tv_state.json"); }},
        {"FIFO as PID file", [](auto&) { mkfifo("/tmp/qm_tv_stream.pid", 0666); }},
        {"FIFO as favourites file",
         [](auto& folder) { mkfifo((folder + "/favorites.json").c_str(), 0666); }},
    };
    // Each case plants one special file, whose read would block (FIFO) or never end (/dev/zero).
    // The program must still exit 0 and not reconnect. All three paths are removed afterwards so
    // the next case starts clean.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant(dir.path());
        auto va = start();
        command("EXIT");
        expect_exit_status(*va, 0);
        EXPECT_EQ(va->count_lines("Reconnected"), 0u);
        unlink("/tmp/qm_tv_state.json");
        unlink("/tmp/qm_tv_stream.pid");
        unlink(dir.file("favorites.json").c_str());
    }
}

// A thread id of the program reaches the whole program when signalled.
TEST_F(ShellEndToEnd, ItsOwnThreadIdInTheStateFilesIsNeverSignalled) {
    struct Case {
        const char* file;
        std::function<std::string(pid_t)> content;
    };
    const Case cases[] = {
        {"/tmp/qm_tv_stream.pid", [](pid_t tid) { return std::to_string(tid) + "\n"; }},
        {"/tmp/qm_tv_state.json",
         [](pid_t tid) {
             return R"({"station_id":"x","station_name":"X","stream_url":"u","frequency":"f",)"
                    R"("pid":)" +
                    std::to_string(tid) + R"(,"started_at":1})";
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        auto va = start();
        pid_t thread = -1;
        // Scans /proc/<pid>/task for any thread other than the main one, keeping the last one
        // found.
        for (auto const& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(va->pid()) + "/task"))
            if (auto tid = std::stoi(entry.path().filename().string()); tid != va->pid())
                thread = tid;
        ASSERT_GT(thread, 0);
        write_file(c.file, c.content(thread));
        command("EXIT"); // stops playback, which reads both files
        expect_exit_status(*va, 0);
        // The program must survive the exit and still remove the file naming its own thread.
        EXPECT_FALSE(file_exists(c.file));
    }
}

// libfaketime makes 15 minutes pass in three seconds without test-only
// switches in the product.
std::string faketime_library() {
    // The first matching library directory wins. An empty result makes SetUp skip.
    for (auto dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"}) {
        std::string path = std::string(dir) + "/faketime/libfaketimeMT.so.1";
        if (file_exists(path))
            return path;
    }
    return {};
}

struct SleepTimerEndToEnd : ShellEndToEnd {
    void SetUp() override {
        ShellEndToEnd::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that call, so the skip must be checked
        // again here.
        if (IsSkipped())
            return;
#ifdef VAVU_STATIC_PROGRAM
        GTEST_SKIP() << "libfaketime works through the dynamic loader, which a statically "
                        "linked va-vu does not use";
#endif
        auto library = faketime_library();
        if (library.empty())
            GTEST_SKIP() << "libfaketime is not installed";
        env["LD_PRELOAD"] = library;
        // "+0 x300" keeps the current time but runs the clock 300 times faster: 15 minutes take
        // 900 / 300 = 3 seconds.
        env["FAKETIME"] = "+0 x300";
        // The preloaded library precedes the ASan runtime in load order, so that check and leak
        // detection are turned off.
        env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
    }
};

TEST_F(SleepTimerEndToEnd, ExpiresAndStopsABackgroundStream) {
    pid_t engine = start_background_session();
    auto va = start();
    ASSERT_TRUE(va->wait_for_line("[AudioPlayer] Reconnected to background playback session"));
    command("TIMER");
    ASSERT_TRUE(va->wait_for_line("[SleepTimer] Sleep timer set to: 15m"));
    ASSERT_TRUE(va->wait_for_line("[SleepTimer] Timer expired! Stopping audio playback.", 30s));
    // Expiry must stop the background engine, which is reaped here as this test's child, and
    // remove the state file.
    EXPECT_TRUE(eventually([&] { return waitpid(engine, nullptr, WNOHANG) == engine; }));
    EXPECT_FALSE(file_exists("/tmp/qm_tv_state.json"));
    command("EXIT"); // nothing plays any more
    expect_exit_status(*va, 0);
}

TEST_F(SleepTimerEndToEnd, ExpiresEvenWhenNothingPlays) {
    auto va = start();
    command("TIMER");
    command("SELECT"); // 30m, counted from this press
    ASSERT_TRUE(va->wait_for_line("[SleepTimer] Sleep timer set to: 30m"));
    // 30 minutes at x300 take 6 seconds, well inside 40. With nothing playing, the timer must
    // still fire, and only once.
    ASSERT_TRUE(va->wait_for_line("[SleepTimer] Timer expired! Stopping audio playback.", 40s));
    EXPECT_EQ(va->count_lines("Timer expired"), 1u);
}

} // namespace
} // namespace vavu::test
