/*
 * Tests the event-device input path. decode_input_event reads type, code and value from a raw
 * record, key_code_action maps key codes, EventMapper turns decoded events into actions,
 * EventDeviceReader opens numbered files under a prefix and polls them, and choose_input_mode
 * picks keyboard or device input. MapperFixture feeds events straight into a mapper bound to a
 * queue and drains what it sent. DeviceDirFixture instead creates FIFOs in a temporary directory
 * as the devices and writes 24-byte records built by test::input_record into them.
 */
#include "ActionWait.h"
#include "input/EventDeviceReader.h"
#include "input/EventMapper.h"
#include "input/InputEvent.h"
#include "input/InputMode.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {
namespace {

using test::input_record;
using A = Action;

// queue is declared before mapper, and members are built in declaration order, so the mapper
// receives a sender that already exists.
struct MapperFixture : testing::Test {
    std::pair<ActionSender, ActionReceiver> queue = ActionQueue::create();
    EventMapper mapper{queue.first};

    // Handles each event in order, then drains without waiting, since handle sends synchronously.
    std::vector<Action> feed(const std::vector<InputEvent>& events) {
        for (const auto& event : events)
            mapper.handle(event);
        return test::drain_after(queue.second, std::chrono::milliseconds(0));
    }
};

// Only bytes after the first 16 are decoded. The value -1 checks that the value is read as a
// signed field.
TEST(InputEvent, DecodesTheRecordFieldsByOffset) {
    std::string record = input_record(3, 17, -1);
    record.replace(0, 16, 16, '\x7f'); // the time stamp is ignored
    InputEvent event = decode_input_event(reinterpret_cast<const unsigned char*>(record.data()));
    EXPECT_EQ(event.type, 3);
    EXPECT_EQ(event.code, 17);
    EXPECT_EQ(event.value, -1);
}

// Every listed code must map to its action. The ignored codes sit next to mapped ones, and 0xFFFF
// is the top of the uint16 range.
TEST(InputEvent, KeyTableCoversTheConsoleButtons) {
    const std::pair<std::uint16_t, Action> table[] = {
        {1, A::Cancel},
        {103, A::Up},
        {105, A::Left},
        {106, A::Right},
        {108, A::Down},
        {114, A::VolumeDown},
        {115, A::VolumeUp},
        {304, A::Cancel},
        {305, A::Confirm},
        {307, A::ToggleFavorite},
        {308, A::OtaUpdate},
        {310, A::PrevCategory},
        {311, A::NextCategory},
        {312, A::VolumeDown},
        {313, A::VolumeUp},
        {314, A::MuteToggle},
        {315, A::NowPlayingToggle},
        {316, A::Exit},
    };
    for (const auto& [code, action] : table)
        EXPECT_EQ(key_code_action(code), action) << code;
    for (std::uint16_t ignored : {0, 2, 104, 306, 309, 317, 0xFFFF})
        EXPECT_EQ(key_code_action(ignored), std::nullopt) << ignored;
}

// Events are {type, code, value}. For type 1, value 1 and value 2 each send an action and a log
// line, while value 0 sends nothing. Unmapped code 309 is neither sent nor logged.
TEST_F(MapperFixture, KeysActOnPressAndRepeatOnlyAndAreLogged) {
    testing::internal::CaptureStdout();
    auto actions =
        feed({{1, 305, 1}, {1, 305, 0}, {1, 305, 2}, {1, 305, 2}, {1, 309, 1}, {1, 304, 1}});
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(actions, (std::vector{A::Confirm, A::Confirm, A::Confirm, A::Cancel}));
    EXPECT_EQ(log, "[Input-Device] EV_KEY code: 305 value: 1 -> action: Confirm\n"
                   "[Input-Device] EV_KEY code: 305 value: 2 -> action: Confirm\n"
                   "[Input-Device] EV_KEY code: 305 value: 2 -> action: Confirm\n"
                   "[Input-Device] EV_KEY code: 304 value: 1 -> action: Cancel\n");
}

// On axis 17 only a change to a non-zero value acts. 1 gives Down, the repeated 1 gives nothing, 0
// gives nothing but clears the memory, -1 gives Up, and 1 gives Down again.
TEST_F(MapperFixture, HatIsEdgeTriggeredPerAxis) {
    testing::internal::CaptureStdout();
    auto y = feed({{3, 17, 1}, {3, 17, 1}, {3, 17, 0}, {3, 17, -1}, {3, 17, 1}});
    EXPECT_EQ(y, (std::vector{A::Down, A::Up, A::Down}));
    // hat_y is still 1; X has its own memory.
    auto x = feed(
        {{3, 16, 1}, {3, 17, 1}, {3, 16, -1}, {3, 16, -1}, {3, 16, 0}, {3, 16, 5}, {3, 16, 1}});
    EXPECT_EQ(x, (std::vector{A::Right, A::Left, A::Right}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // hat events are not logged
}

// Other absolute axes, types 0, 2 and 4, and key value -1 all produce nothing.
TEST_F(MapperFixture, OtherAxesAndEventTypesAreIgnored) {
    auto actions = feed({{3, 0, 1}, {3, 1, -1}, {0, 0, 0}, {2, 17, 1}, {4, 305, 1}, {1, 305, -1}});
    EXPECT_TRUE(actions.empty());
}

// The FIFO write ends stay open until the fixture is destroyed, so the reader never sees a writer
// close mid-test.
struct DeviceDirFixture : testing::Test {
    test::TempDir dir;
    std::pair<ActionSender, ActionReceiver> queue = ActionQueue::create();
    std::vector<int> writers;

    ~DeviceDirFixture() override {
        for (int fd : writers)
            ::close(fd);
    }
    // The reader appends a digit to this prefix, giving dir/event0 to dir/event9.
    EventDeviceConfig config() const { return {.path_prefix = dir.file("event")}; }
    void make_fifo(const std::string& name) {
        ASSERT_EQ(::mkfifo(dir.file(name).c_str(), 0600), 0);
    }
    // A non-blocking write-only open of a FIFO fails without a reader, so this must come after the
    // EventDeviceReader is constructed. On failure, fd -1 is still stored, and the destructor
    // passes it to close.
    int open_writer(const std::string& name) {
        int fd = ::open(dir.file(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        writers.push_back(fd);
        return fd;
    }
    static void put(int fd, const std::string& bytes) {
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
};

// Only the existing event1 and event9 are opened. event10 has two digits, and event12 is outside
// the range as well.
TEST_F(DeviceDirFixture, OpensOnlyExistingDevicesZeroToNine) {
    make_fifo("event1");
    make_fifo("event9");
    make_fifo("event10");
    test::write_file(dir.file("event12"), "");
    testing::internal::CaptureStdout();
    // The constructor opens the devices and logs each one, in ascending number order.
    EventDeviceReader reader(queue.first, config());
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(reader.has_devices());
    EXPECT_EQ(log, "[Input] Opened input device: " + dir.file("event1") + "\n" +
                       "[Input] Opened input device: " + dir.file("event9") + "\n");
}

// With no device present the reader returns after one line instead of blocking.
TEST_F(DeviceDirFixture, NoDeviceEndsTheReaderWithOneLine) {
    testing::internal::CaptureStdout();
    run_event_device_reader(queue.first, config()); // returns: nothing to read
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[Input] No /dev/input/event* devices found.\n");
}

// poll_once returns true here only when a whole 24-byte record arrived; leftover bytes of a read
// never join the next one.
TEST_F(DeviceDirFixture, ReadsWholeRecordsAndDropsATrailingPartOne) {
    make_fifo("event0");
    make_fifo("event2");
    testing::internal::CaptureStdout();
    EventDeviceReader reader(queue.first, config());
    int event0 = open_writer("event0");
    int event2 = open_writer("event2");
    EXPECT_FALSE(reader.poll_once()); // nothing written yet

    // 50 bytes: two records and two stray bytes, which are lost.
    put(event0, input_record(1, 103, 1) + input_record(1, 108, 1) + "xx");
    put(event2, input_record(1, 316, 1));
    EXPECT_TRUE(reader.poll_once());
    put(event0, input_record(1, 105, 1));
    EXPECT_TRUE(reader.poll_once());
    // 23 bytes, one short of a record, so this poll reports no event.
    put(event0, std::string(23, '\0')); // shorter than one record: no event
    EXPECT_FALSE(reader.poll_once());
    testing::internal::GetCapturedStdout();
    // Within one poll event0's two records come before event2's, giving Up, Down, Exit, then Left
    // from the next poll.
    EXPECT_EQ(test::drain_after(queue.second, std::chrono::milliseconds(0)),
              (std::vector{A::Up, A::Down, A::Exit, A::Left}));
}

// One mapper serves every device, so the second device's value 1 on axis 17 counts as a repeat and
// only one Down is sent.
TEST_F(DeviceDirFixture, HatStateIsSharedByAllDevices) {
    make_fifo("event0");
    make_fifo("event1");
    testing::internal::CaptureStdout();
    EventDeviceReader reader(queue.first, config());
    testing::internal::GetCapturedStdout();
    put(open_writer("event0"), input_record(3, 17, 1));
    put(open_writer("event1"), input_record(3, 17, 1)); // same value from another device
    reader.poll_once();
    EXPECT_EQ(test::drain_after(queue.second, std::chrono::milliseconds(0)), std::vector{A::Down});
}

// Event devices are chosen only when the framebuffer path exists and no simulator is forced;
// existence alone decides, as the empty file fb0 shows.
TEST(InputMode, KeyboardUnlessAFramebufferExistsAndNoSimulatorIsForced) {
    test::TempDir dir;
    test::write_file(dir.file("fb0"), ""); // exists, though no real display
    EXPECT_EQ(choose_input_mode(SimulatorForced::No, dir.file("fb0")), InputMode::EventDevices);
    EXPECT_EQ(choose_input_mode(SimulatorForced::Yes, dir.file("fb0")), InputMode::Keyboard);
    EXPECT_EQ(choose_input_mode(SimulatorForced::No, dir.file("missing")), InputMode::Keyboard);
}

} // namespace
} // namespace vavu
