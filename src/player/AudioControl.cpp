/*
 * Reads the launcher's saved volume, maps a 0-100 volume to a mixer level, and keeps the program's
 * volume behind a mutex. change_volume updates the value under the lock, then outside it either
 * runs the speaker mute command when the Bluetooth marker file exists or sets the mixer through
 * tinymix.
 */
#include "player/AudioControl.h"

#include "base/Process.h"
#include "player/ProcessTarget.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vavu {

namespace {

// All ASCII digits of the line as one unsigned 32-bit number.
std::optional<std::uint32_t> digits_of(std::string_view line) {
    // Digits are joined wherever they stand on the line, so `  "vol": 12,` gives 12; a count too
    // large for 32 bits makes from_chars fail and the line gives nothing.
    std::string digits;
    for (char c : line)
        if (c >= '0' && c <= '9')
            digits += c;
    std::uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<int> volume_of_line(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.find("\"vol\"") == std::string_view::npos)
        return std::nullopt;
    auto number = digits_of(line);
    if (!number)
        return std::nullopt;
    // The 0-20 scale becomes 0-100: 12 gives 60, and anything above 20 is capped, so 25 gives 100.
    return 5 * static_cast<int>(std::min<std::uint32_t>(*number, 20));
}

} // namespace

int read_system_volume(const std::string& path) {
    auto text = read_text_file(path);
    if (!text)
        return kDefaultVolume;
    std::string_view rest = *text;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        auto line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (auto volume = volume_of_line(line))
            return *volume;
    }
    return kDefaultVolume;
}

int mixer_level(int volume) {
    auto v = static_cast<std::uint32_t>(std::clamp(volume, 0, 100));
    // Over 0-100, (v*205)>>10 equals v/5 rounded down: 75 gives 15 and 100 gives 20. Volume 75
    // then gives attenuation 190 and level (190*3277)>>16 = 9, while volume 0 gives 760 and level
    // 38.
    std::uint32_t steps = (v * 205) >> 10;
    std::uint32_t attenuation = ((20 - steps) * 38) & ~1u;
    return static_cast<int>((attenuation * 3277) >> 16);
}

AudioControl::AudioControl(int initial_volume, AudioConfig config)
    : m_config(std::move(config)), m_volume(std::clamp(initial_volume, 0, 100)) {}

int AudioControl::volume() const {
    std::lock_guard lock(m_mutex);
    return m_volume;
}

void AudioControl::change_volume(int delta) {
    int volume = 0;
    {
        std::lock_guard lock(m_mutex);
        // The sum is taken in long long so that a huge delta cannot overflow int before the clamp.
        m_volume = static_cast<int>(
            std::clamp<long long>(static_cast<long long>(m_volume) + delta, 0, 100));
        volume = m_volume;
    }
    if (path_exists(m_config.bluetooth_marker)) {
        (void)run_captured(m_config.speaker_mute_command);
        return;
    }
    (void)run_captured({m_config.tinymix_program, "set", "3", std::to_string(mixer_level(volume))});
}

} // namespace vavu
