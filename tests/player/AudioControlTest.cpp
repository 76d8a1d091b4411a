#include "player/AudioControl.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vavu {
namespace {

using test::TempDir;

// One parsing case: the case's display name, the file body to write, and the 0–100 volume
// read_system_volume is expected to return.
struct VolumeCase {
    const char* name;
    const char* settings; // nullptr: no settings file
    int volume;
};

class SystemVolume : public testing::TestWithParam<VolumeCase> {};

// A missing file, an unparsable file and an empty file all give the expected 75, so the settings
// file is optional.
TEST_P(SystemVolume, ReadsTheLaunchersSetting) {
    TempDir dir;
    auto path = dir.file("system.json");
    if (GetParam().settings)
        test::write_file(path, GetParam().settings);
    EXPECT_EQ(read_system_volume(path), GetParam().volume);
}

// The cases show the value is the first parsable digit run on a line with a quoted "vol" key,
// times five and capped at 20. For example 12 gives 60, 25 is capped to 20 and gives 100, and an
// overflowing 99999999999 line is skipped so the next line's 2 gives 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemVolume,
    testing::Values(
        VolumeCase{"NoFile", nullptr, 75}, VolumeCase{"Twelve", "{\n\"vol\":12,\n}", 60},
        VolumeCase{"Seven", "{\n  \"vol\": 7,\n  \"bright\": 9\n}\n", 35},
        VolumeCase{"CappedAt20", "\"vol\": 25\n", 100}, VolumeCase{"Zero", "\"vol\":0\r\n", 0},
        VolumeCase{"NoVolLine", "{\"volume\": 9, \"lang\": 2}\n", 75},
        // Every digit of the line counts, so the key's own digits join in.
        VolumeCase{"DigitsJoined", "\"vol\": 1, \"x2\": 3\n", 100},
        VolumeCase{"FirstParsableLineWins", "\"vol\": none\n\"vol\": 4\n\"vol\": 6\n", 20},
        VolumeCase{"OverflowSkipped", "\"vol\": 99999999999\n\"vol\": 2\n", 10},
        VolumeCase{"UnquotedKeyIgnored", "vol: 3\n", 75}, VolumeCase{"Empty", "", 75}),
    [](const auto& info) { return std::string(info.param.name); });

// Each pair is a volume and the mixer level it must map to, from 38 at volume 0 down to 0 at
// volume 100.
TEST(MixerLevel, FallsFrom38To0InSteps) {
    const std::pair<int, int> table[] = {{0, 38},  {4, 38},  {5, 36},  {14, 34}, {15, 32}, {24, 30},
                                         {25, 28}, {30, 26}, {39, 24}, {40, 22}, {45, 20}, {50, 19},
                                         {55, 17}, {60, 15}, {65, 13}, {70, 11}, {75, 9},  {80, 7},
                                         {85, 5},  {90, 3},  {95, 1},  {99, 1},  {100, 0}};
    for (auto [volume, level] : table)
        EXPECT_EQ(mixer_level(volume), level) << "volume " << volume;
}

// A recording stand-in for each device tool.
class AudioRouting : public testing::Test {
  protected:
    // All three tools append to the same log, so one string holds the order in which they ran.
    AudioRouting() {
        test::write_script(dir.file("tinymix"),
                           "#!/bin/sh\necho \"tinymix $*\" >> '" + log() + "'\n");
        config.tinymix_program = dir.file("tinymix");
        config.bluetooth_marker = dir.file("btdev_addr");
        // The mute command is a full argv run through sh, so it can be any shell command.
        config.speaker_mute_command = {"sh", "-c", "echo mute >> '" + log() + "'"};
    }
    std::string log() const { return dir.file("tools.log"); }
    // The log is absent until a tool runs, and then this gives an empty string.
    std::string runs() const { return test::read_file_or_empty(log()); }

    TempDir dir;
    AudioConfig config;
};

TEST_F(AudioRouting, VolumeChangesReachTheMixer) {
    struct Case {
        int start, delta, volume;
        const char* command;
    };
    // The volume is clamped to 0..100 before it is mapped: 100+5 stays 100 and becomes level 0,
    // and 10−1000 becomes 0 and level 38. Control 3 is the control each change sets.
    const Case cases[] = {{75, 5, 80, "tinymix set 3 7\n"},
                          {100, 5, 100, "tinymix set 3 0\n"},
                          {0, -5, 0, "tinymix set 3 38\n"},
                          {50, -5, 45, "tinymix set 3 20\n"},
                          {10, -1000, 0, "tinymix set 3 38\n"}};
    for (auto const& c : cases) {
        // Emptying the log lets each case see only its own command.
        test::write_file(log(), "");
        AudioControl audio(c.start, config);
        audio.change_volume(c.delta);
        EXPECT_EQ(audio.volume(), c.volume) << c.start << " + " << c.delta;
        EXPECT_EQ(runs(), c.command) << c.start << " + " << c.delta;
    }
}

// A bluetooth marker file that exists sends every change to the mute command and none to tinymix,
// yet the volume still moves by each delta.
TEST_F(AudioRouting, BluetoothMutesTheSpeakerInsteadOfTheMixer) {
    test::write_file(config.bluetooth_marker, "AA:BB");
    AudioControl audio(75, config);
    audio.change_volume(5);
    audio.change_volume(5);
    EXPECT_EQ(audio.volume(), 85);
    EXPECT_EQ(runs(), "mute\nmute\n");
}

// A tinymix path that does not exist must not stop the stored volume from changing.
TEST_F(AudioRouting, MissingToolIsIgnored) {
    config.tinymix_program = dir.file("no-such-tinymix");
    AudioControl audio(75, config);
    audio.change_volume(-5);
    EXPECT_EQ(audio.volume(), 70);
}

} // namespace
} // namespace vavu
