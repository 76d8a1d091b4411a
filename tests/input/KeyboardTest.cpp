/*
 * Tests keyboard input: keyboard_key_action maps single bytes to actions, and run_keyboard_reader
 * reads bytes from a descriptor and sends the mapped ones.
 */
#include "ActionWait.h"
#include "input/KeyboardReader.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace vavu {
namespace {

using A = Action;

// Each string holds every byte for one action, upper and lower case alike.
TEST(KeyboardKeys, TableMapsLettersInEitherCase) {
    const std::pair<std::string, Action> table[] = {
        {"wW", A::Up},
        {"sS", A::Down},
        {"aA", A::Left},
        {"dD", A::Right},
        {"\n jJ", A::Confirm},
        {"bBkK", A::Cancel},
        {"uUxX", A::OtaUpdate},
        {"iIyY", A::ToggleFavorite},
        {"qQ[", A::PrevCategory},
        {"eE]", A::NextCategory},
        {"-_", A::VolumeDown},
        {"+=", A::VolumeUp},
        {"pP", A::NowPlayingToggle},
        {"\x1bmM", A::Exit},
    };
    for (const auto& [keys, action] : table)
        for (char key : keys)
            EXPECT_EQ(keyboard_key_action(static_cast<unsigned char>(key)), action) << int(key);
    // The cast to unsigned char keeps bytes of 0x80 and above from turning negative; such bytes,
    // like these other characters, map to nothing.
    for (unsigned char ignored : {'\r', '\t', '0', 'z', 'Z', '{', '\x7f', '\xc3', '\xa9', '\xff'})
        EXPECT_EQ(keyboard_key_action(ignored), std::nullopt) << int(ignored);
}

// The typed bytes give Up, Confirm for the line end, Up, Confirm, then nothing for the two
// non-ASCII bytes and "z", and Confirm for the last line end: five actions.
TEST(KeyboardReader, LineModeInputAndEndOfInputBackOff) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto [sender, receiver] = ActionQueue::create();
    // Detached because the reader keeps running after end of input.
    std::thread([sender, fd = fds[0]] { run_keyboard_reader(sender, fd); }).detach();

    std::string typed = "w\nW\n\xC3\xA9z\n";
    ASSERT_EQ(::write(fds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    EXPECT_EQ(test::wait_for_actions(receiver, 5),
              (std::vector{A::Up, A::Confirm, A::Up, A::Confirm, A::Confirm}));
    ::close(fds[1]); // end of input: the reader keeps waking and sends nothing
    // 200 ms of silence after the close shows that end of input sends nothing.
    EXPECT_TRUE(test::drain_after(receiver, std::chrono::milliseconds(200)).empty());
}

} // namespace
} // namespace vavu
