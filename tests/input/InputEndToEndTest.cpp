// The real program driven as on the console: a private /dev with a fake
// framebuffer file and FIFOs standing in for the input event devices.
#include "ActionWait.h"
#include "support/RunningProgram.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {
namespace {

using namespace std::chrono_literals;
using test::input_record;

constexpr const char* kCleanExit = "[Main] Clean exit (not playing).";

// Replaces /dev of this test's private mount namespace with a tmpfs holding
// the host's null/zero/urandom nodes, a regular file fb0 (exists, but is no
// framebuffer) and FIFOs input/event0 and input/event2.
void install_fake_dev() {
    const std::string staging = "/tmp/fake-dev";
    ASSERT_EQ(::mkdir(staging.c_str(), 0755), 0);
    ASSERT_EQ(::mount("tmpfs", staging.c_str(), "tmpfs", 0, "mode=0755"), 0);
    for (const char* node : {"null", "zero", "urandom"}) {
        std::string target = staging + "/" + node;
        test::write_file(target, "");
        ASSERT_EQ(::mount((std::string("/dev/") + node).c_str(), target.c_str(), nullptr, MS_BIND,
                          nullptr),
                  0);
    }
    test::write_file(staging + "/fb0", "");
    ASSERT_EQ(::mkdir((staging + "/input").c_str(), 0755), 0);
    for (const char* fifo : {"/input/event0", "/input/event2"})
        ASSERT_EQ(::mkfifo((staging + fifo).c_str(), 0600), 0);
    ASSERT_EQ(::mount(staging.c_str(), "/dev", nullptr, MS_MOVE, nullptr), 0);
}

// A writer on a fake event device (the program holds the read end open).
class DeviceWriter {
  public:
    explicit DeviceWriter(const std::string& path)
        : m_fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~DeviceWriter() { ::close(m_fd); }
    bool ok() const { return m_fd >= 0; }
    void send(std::uint16_t type, std::uint16_t code, std::int32_t value) const {
        std::string record = input_record(type, code, value);
        ASSERT_EQ(::write(m_fd, record.data(), record.size()), 24);
    }

  private:
    int m_fd;
};

test::ProgramOptions program(std::map<std::string, std::string> env = {}) {
    test::ProgramOptions options;
    options.working_directory = "/tmp";
    options.env = std::move(env);
    return options;
}

void expect_clean_exit(test::RunningProgram& app) {
    EXPECT_TRUE(app.wait_for_line(kCleanExit));
    auto status = app.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->to_string(), "exit status: 0");
}

// The actions the main loop logged, in order. The tests use actions that
// only move through the guide: Confirm would start a stream.
std::vector<std::string> received_actions(test::RunningProgram& app) {
    const std::string prefix = "[Main] Received action: ";
    std::vector<std::string> names;
    for (const auto& line : app.lines())
        if (line.starts_with(prefix))
            names.push_back(line.substr(prefix.size()));
    return names;
}

TEST(InputEndToEnd, ButtonsReachTheMainLoopFromTheEventDevices) {
    VAVU_REQUIRE_SANDBOX();
    install_fake_dev();
    test::RunningProgram app(program());
    ASSERT_TRUE(app.wait_for_line("[Input] Opened input device: /dev/input/event2"));
    EXPECT_EQ(app.count_lines("[Input] Opened input device: "), 2u);
    EXPECT_TRUE(app.wait_for_line("[Input] Opened input device: /dev/input/event0"));

    DeviceWriter event0("/dev/input/event0");
    DeviceWriter event2("/dev/input/event2");
    ASSERT_TRUE(event0.ok() && event2.ok());
    event0.send(1, 311, 1); // R1 pressed and released
    event0.send(1, 311, 0);
    EXPECT_TRUE(
        app.wait_for_line("[Input-Device] EV_KEY code: 311 value: 1 -> action: NextCategory"));
    EXPECT_TRUE(app.wait_for_line("[Main] Received action: NextCategory"));
    event2.send(3, 17, 1); // d-pad hat down, held
    event2.send(3, 17, 1);
    EXPECT_TRUE(app.wait_for_line("[Main] Received action: Down"));
    event2.send(1, 316, 1); // Menu button
    expect_clean_exit(app);
    EXPECT_EQ(received_actions(app), (std::vector<std::string>{"NextCategory", "Down", "Exit"}));
}

TEST(InputEndToEnd, SimulatorModeReadsTheKeyboardInstead) {
    VAVU_REQUIRE_SANDBOX();
    install_fake_dev();
    test::RunningProgram app(program({{"TRIMUI_SIMULATOR", "TRUE"}}));
    app.type("Sq"); // standard input is a pipe here: no line end needed
    ASSERT_TRUE(app.wait_for_line("[Main] Received action: PrevCategory"));
    EXPECT_EQ(app.count_lines("[Input] Opened input device"), 0u);
    app.type("m");
    expect_clean_exit(app);
    EXPECT_EQ(received_actions(app), (std::vector<std::string>{"Down", "PrevCategory", "Exit"}));
}

TEST(InputEndToEnd, PipeCommandsReachTheLoopInOrderAndMenuExits) {
    VAVU_REQUIRE_SANDBOX();
    test::RunningProgram app(program({{"TRIMUI_SIMULATOR", "1"}}));
    ASSERT_TRUE(test::send_command(" vol_up \r\nbogus\nA_LEFT\n"));
    ASSERT_TRUE(app.wait_for_line("[Main] Received action: Left"));
    ASSERT_TRUE(test::send_command("next_cat\n")); // a second writer, after the first closed
    ASSERT_TRUE(app.wait_for_line("[Main] Received action: NextCategory"));
    EXPECT_EQ(received_actions(app),
              (std::vector<std::string>{"VolumeUp", "Left", "NextCategory"}));
    EXPECT_EQ(app.count_lines("[Input-FIFO] Received command: VOL_UP -> VolumeUp"), 1u);
    ASSERT_TRUE(test::send_command("MENU\n"));
    expect_clean_exit(app);
}

// Figures for docs/performance.md; run by hand in an optimised build:
//   tests/support/sandbox.sh <build>/tests/input/input_end_to_end_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*Measure*'
// CPU time in seconds of the process's threads, from the scheduler's
// nanosecond counters: {main thread, all other threads}.
std::pair<double, double> cpu_seconds(pid_t pid) {
    std::pair<double, double> total{0, 0};
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& entry : std::filesystem::directory_iterator(tasks)) {
        std::ifstream schedstat(entry.path() / "schedstat");
        double ns = 0;
        schedstat >> ns;
        (entry.path().filename() == std::to_string(pid) ? total.first : total.second) += ns / 1e9;
    }
    return total;
}

TEST(InputEndToEnd, DISABLED_MeasureIdleCpuAndCommandLatency) {
    VAVU_REQUIRE_SANDBOX();
    install_fake_dev();
    test::RunningProgram app(program());
    ASSERT_TRUE(app.wait_for_line("[Input] Opened input device: /dev/input/event2"));
    ASSERT_TRUE(test::send_command("w\n"));
    ASSERT_TRUE(app.wait_for_line("[Main] Received action: Up"));
    auto before = cpu_seconds(app.pid());
    std::this_thread::sleep_for(10s);
    auto after = cpu_seconds(app.pid());
    std::cout << "idle CPU over 10 s: main thread " << (after.first - before.first) * 1000
              << " ms, reader threads " << (after.second - before.second) * 1000 << " ms\n";

    std::vector<double> latencies_ms;
    for (int i = 0; i < 100; ++i) {
        auto expected = app.count_lines("[Main] Received action: ") + 1;
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(test::send_command(i % 2 ? "up\n" : "down\n"));
        while (app.count_lines("[Main] Received action: ") < expected)
            std::this_thread::sleep_for(100us);
        latencies_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        // Let the reader re-open the pipe; vary the gap so writes fall at
        // every phase of the 16 ms frame.
        std::this_thread::sleep_for(60ms + std::chrono::milliseconds(i * 7 % 17));
    }
    std::sort(latencies_ms.begin(), latencies_ms.end());
    std::cout << "FIFO write to [Main] Received action: median " << latencies_ms[50] << " ms, p90 "
              << latencies_ms[90] << " ms, max " << latencies_ms[99] << " ms\n";
    ASSERT_TRUE(test::send_command("menu\n"));
    expect_clean_exit(app);
}

} // namespace
} // namespace vavu
