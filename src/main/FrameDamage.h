#pragma once

#include "base/PlayerStatus.h"
#include "graphics/FrameInputs.h"
#include "graphics/UpdateStatus.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace vavu {

// Decides whether a guide frame must be rendered and presented, so that a
// still screen costs no drawing and no copy. A guide frame is a pure function
// of its inputs; the tick moves only the equaliser of a playing row, and while
// a stream is connecting or playing every frame is drawn anyway (the engine
// may be writing to the same display), so the tick never needs comparing.
//
// Contract: `needs_drawing` answers true when any input the frame shows
// differs from the last frame it answered true for, when the player is
// connecting or playing, when the screen was lent out (`forget`), when no
// frame was drawn yet, and when a second has passed since the last drawn
// frame (so that whatever another program painted never lingers). When it
// answers true, the caller must draw and present exactly `inputs`.
// `content_revision` stands for what the inputs reach only by pointer (the
// catalog's records and the favourites set): the caller changes it whenever
// either of them changes.
class FrameDamage {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kRefreshInterval = std::chrono::seconds(1);

    bool needs_drawing(const FrameInputs& inputs, std::uint64_t content_revision,
                       Clock::time_point now);
    // The display showed something else (full-screen video, the connecting
    // page): the next frame is drawn whatever it shows.
    void forget() { m_last_drawn.reset(); }

  private:
    // The last drawn frame's inputs, by value.
    struct Shown {
        std::vector<const Category*> categories;
        std::vector<const Channel*> channels;
        size_t category_index = 0;
        size_t selection = 0;
        PlayerStatus player_status;
        UpdateStatus update_status;
        ScreenMode mode = ScreenMode::Guide;
        int volume = 0;
        size_t sleep_choice = 0;
        bool sleep_active = false;
        std::uint64_t sleep_remaining_seconds = 0;
        std::uint64_t elapsed_seconds = 0;
        const FavoritesSet* favorites = nullptr;
        std::uint64_t content_revision = 0;
    };

    static bool same(const Shown& shown, const FrameInputs& inputs, std::uint64_t content_revision);
    void remember(const FrameInputs& inputs, std::uint64_t content_revision, Clock::time_point now);

    // Kept across frames so that remembering reuses its storage.
    Shown m_shown;
    std::optional<Clock::time_point> m_last_drawn;
};

} // namespace vavu
