/*
 * Tests the command-pipe input path at three levels. parse_command_line turns one text line into
 * normalised upper-case text and an Action. read_command_lines splits a byte stream read from a
 * descriptor into lines, then logs and sends each known command. run_command_pipe_reader keeps a
 * FIFO at a path and reads it writer after writer. The table tests call the parser directly, the
 * pipe tests push chunks through an anonymous pipe and compare drained actions with captured
 * standard output, and the last test drives a detached reader through a real FIFO.
 */
#include "ActionWait.h"
#include "input/CommandPipeReader.h"
#include "input/CommandTable.h"
#include "support/RunningProgram.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vavu {
namespace {

using A = Action;

// Each row expects either both the normalised text and its action, or nullopt for both. Blanks
// around a word are trimmed and letters fold to upper case, ligatures included, while a blank
// inside the word, bytes that are not valid UTF-8 or an unknown word reject the line.
TEST(CommandTable, NormalisesLinesBeforeLookingThemUp) {
    struct Row {
        std::string line;
        std::optional<std::string> command;
        std::optional<Action> action;
    };
    const Row rows[] = {
        {" vol_up \r", "VOL_UP", A::VolumeUp},
        {"a_left", "A_LEFT", A::Left},
        {"A_LEFT", "A_LEFT", A::Left},
        {"a", "A", A::Confirm},
        {"\t Menu\xE3\x80\x80", "MENU", A::Exit}, // ideographic space trimmed
        {"\xC2\xA0"
         "exit\xC2\x85",
         "EXIT", A::Exit},                     // no-break space, next line
        {"\xEF\xAC\x86op", "STOP", A::Cancel}, // st ligature
        {"\xC5\xBF", "S", A::Down},            // long s
        {"r\xC4\xB1ght", "RIGHT", A::Right},   // dotless i
        {"\xEF\xAC\x81"
         "ve",
         std::nullopt, std::nullopt}, // "FIVE" is no command
        {"D_LEFT", std::nullopt, std::nullopt},
        {"d", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"\r", std::nullopt, std::nullopt},
        {"u p", std::nullopt, std::nullopt},
        {"up\xFF", std::nullopt, std::nullopt},         // invalid UTF-8
        {"\xE2\x80\x8Bup", std::nullopt, std::nullopt}, // zero-width space is not blank
    };
    // The presence check is an ASSERT so that the dereferences below run only when the parser and
    // the row agree that a command was found; streaming the line names the failing row.
    for (const auto& row : rows) {
        auto parsed = parse_command_line(row.line);
        ASSERT_EQ(parsed.has_value(), row.command.has_value()) << row.line;
        if (parsed) {
            EXPECT_EQ(parsed->text, *row.command);
            EXPECT_EQ(parsed->action, *row.action);
        }
    }
}

// The previous test shows that upper and mixed case fold to the same entry, so one lower-case
// spelling per entry covers the whole table.
TEST(CommandTable, EveryCommandIsKnownInLowerCase) {
    const std::pair<std::string, Action> table[] = {
        {"w", A::Up},
        {"up", A::Up},
        {"s", A::Down},
        {"down", A::Down},
        {"left", A::Left},
        {"a_left", A::Left},
        {"right", A::Right},
        {"d_right", A::Right},
        {"a", A::Confirm},
        {"play", A::Confirm},
        {"confirm", A::Confirm},
        {"b", A::Cancel},
        {"stop", A::Cancel},
        {"cancel", A::Cancel},
        {"x", A::OtaUpdate},
        {"ota", A::OtaUpdate},
        {"y", A::ToggleFavorite},
        {"fav", A::ToggleFavorite},
        {"favorite", A::ToggleFavorite},
        {"l1", A::PrevCategory},
        {"prev_cat", A::PrevCategory},
        {"r1", A::NextCategory},
        {"next_cat", A::NextCategory},
        {"minus", A::VolumeDown},
        {"vol_down", A::VolumeDown},
        {"plus", A::VolumeUp},
        {"vol_up", A::VolumeUp},
        {"start", A::NowPlayingToggle},
        {"timer", A::MuteToggle},
        {"select", A::MuteToggle},
        {"menu", A::Exit},
        {"exit", A::Exit},
    };
    for (const auto& [line, action] : table) {
        auto parsed = parse_command_line(line);
        ASSERT_TRUE(parsed) << line;
        EXPECT_EQ(parsed->action, action) << line;
    }
}

// Runs read_command_lines over a pipe; returns what was sent and logged.
struct PipeRun {
    // Actions in the order the reader sent them.
    std::vector<Action> actions;
    // Everything the reader printed to standard output while it ran.
    std::string log;
};

// The reader runs on its own thread because read_command_lines blocks until end of file. Closing
// the write end is what makes it return, so join must come after that close, or the test would
// hang.
PipeRun read_through_pipe(const std::vector<std::string>& chunks) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    auto [sender, receiver] = ActionQueue::create();
    // Capture starts before the thread exists, so no log line from the reader can escape it.
    testing::internal::CaptureStdout();
    std::thread reader([&, fd = fds[0]] { read_command_lines(fd, sender); });
    for (const auto& chunk : chunks) {
        EXPECT_EQ(::write(fds[1], chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
        // Without the pause the writes could be merged into a single read, and the joining of
        // split lines would go untested.
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // separate reads
    }
    ::close(fds[1]);
    // Joining before collecting the log and draining the queue guarantees that every send and
    // every print has already happened.
    reader.join();
    ::close(fds[0]);
    std::string log = testing::internal::GetCapturedStdout();
    // A zero wait is enough because the reader thread has finished all its sends.
    return {test::drain_after(receiver, std::chrono::milliseconds(0)), log};
}

// "bogus", the line whose invalid bytes precede "up", "D_LEFT" and the empty line give neither a
// log line nor an action; only known commands print as TEXT -> ActionName.
TEST(CommandPipeLines, KnownCommandsAreLoggedUpperCasedAndSent) {
    auto run =
        read_through_pipe({" vol_up \r\n", "\n", "bogus\n\xFF\xFEup\nD_LEFT\n", "a_left\nmenu"});
    EXPECT_EQ(run.actions, (std::vector{A::VolumeUp, A::Left, A::Exit})); // last line needs no "\n"
    EXPECT_EQ(run.log, "[Input-FIFO] Received command: VOL_UP -> VolumeUp\n"
                       "[Input-FIFO] Received command: A_LEFT -> Left\n"
                       "[Input-FIFO] Received command: MENU -> Exit\n");
}

// "vo" + "l_do" + "wn\r" make "vol_down\r" only when the fourth chunk brings the line end; the
// carriage return is then trimmed, as in the table test.
TEST(CommandPipeLines, LinesSplitAcrossReadsAreJoined) {
    auto run = read_through_pipe({"vo", "l_do", "wn\r", "\nfav\n"});
    EXPECT_EQ(run.actions, (std::vector{A::VolumeDown, A::ToggleFavorite}));
}

// The 71680 blanks and the following "up" form one overlong line, which is dropped as a whole. The
// reader must skip to that line's end rather than treat the bytes after its limit as a new line;
// otherwise Up would be sent.
TEST(CommandPipeLines, OverlongLineIsSkippedWithoutLosingTheNext) {
    std::string blanks(70 * 1024, ' ');
    auto run = read_through_pipe({blanks, "up\n", "down\n"});
    EXPECT_EQ(run.actions, std::vector{A::Down});
}

// A regular file already sits at the FIFO path, and the reader must replace it with a FIFO before
// reading.
TEST(CommandPipeReader, RecreatesTheFifoAndReopensForEachWriter) {
    test::TempDir dir;
    std::string fifo = dir.file("cmd");
    test::write_file(fifo, "stale regular file");
    auto [sender, receiver] = ActionQueue::create();
    std::thread([sender, config = CommandPipeConfig{.fifo_path = fifo}] {
        run_command_pipe_reader(sender, config);
    }).detach(); // never returns, like in the program

    // Zero-initialised, so if the FIFO never appears the S_ISFIFO check below fails instead of
    // reading garbage.
    struct stat status {};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 2 ms for up to 5 seconds until the path is a FIFO.
    while (!(::stat(fifo.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(S_ISFIFO(status.st_mode)) << "the stale file was not replaced by a FIFO";

    ASSERT_TRUE(test::send_command("up\n", std::chrono::seconds(5), fifo));
    EXPECT_EQ(test::wait_for_actions(receiver, 1), std::vector{A::Up});
    // Between writers the pipe never goes without a reader: a command written
    // in a gap (the reader closing after end of file) would be thrown away.
    for (int i = 0; i < 20; ++i) {
        // A non-blocking write-only open of a FIFO fails when no process has it open for reading,
        // so each successful open proves that a reader was present. Twenty probes 5 ms apart cover
        // about 100 ms after the first writer closed.
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0) << "no reader " << i * 5 << " ms after the first writer closed";
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A second writer whose last line has no line end: it counts once the
    // writer closes.
    ASSERT_TRUE(test::send_command("down", std::chrono::seconds(5), fifo));
    EXPECT_EQ(test::wait_for_actions(receiver, 1), std::vector{A::Down});
    ASSERT_TRUE(test::send_command("left\n", std::chrono::seconds(5), fifo));
    EXPECT_EQ(test::wait_for_actions(receiver, 1), std::vector{A::Left});
    // umask can only be read by setting it, so it is set to 0 and restored at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // The FIFO's permissions must be 0666 filtered by the process umask; for example, umask 022
    // gives 0644.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

} // namespace
} // namespace vavu
