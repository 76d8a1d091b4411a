#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace vavu {

inline constexpr const char* kSystemSettingsPath = "/mnt/UDISK/system.json";
inline constexpr const char* kBluetoothMarkerPath = "/tmp/btdev_addr";
inline constexpr int kDefaultVolume = 75;

// The device's audio tools, replaceable by stand-ins in tests.
struct AudioConfig {
    std::string bluetooth_marker = kBluetoothMarkerPath;
    std::string tinymix_program = "tinymix";
    std::vector<std::string> speaker_mute_command = {
        "sh", "-c", "echo 1 > /sys/class/speaker/mute 2>/dev/null || true"};
};

// The launcher's volume (0-100) from its settings file: the first line holding
// the "vol" key whose digits, all taken together, form a number (0-20 scale).
// 75 when the file or such a line is missing.
int read_system_volume(const std::string& path = kSystemSettingsPath);

// Mixer level for a volume 0-100: 38 (quietest) down to 0 (loudest).
int mixer_level(int volume);

// The program's volume and its routing: the mixer through tinymix, or, while
// a Bluetooth device is connected, only a mute of the built-in speaker.
class AudioControl {
  public:
    explicit AudioControl(int initial_volume, AudioConfig config = {});

    int volume() const;

    // Moves the volume by `delta` within 0-100 and applies it; tool failures
    // are ignored. The lock is not held while the tool runs.
    void change_volume(int delta);

  private:
    AudioConfig m_config;
    mutable std::mutex m_mutex;
    int m_volume;
};

} // namespace vavu
