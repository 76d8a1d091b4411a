/*
 * Implements FrameDamage. needs_drawing compares the inputs against a by-value copy of the last
 * drawn frame's inputs, and whenever it answers true, remember overwrites that copy and the
 * drawing time.
 */
#include "main/FrameDamage.h"

#include <algorithm>

namespace vavu {

namespace {

// Compares pointer by pointer, so a changed record behind the same pointer goes unnoticed;
// content_revision covers that case.
template <typename T> bool same_items(const std::vector<T>& kept, std::span<const T> now) {
    return std::ranges::equal(kept, now);
}

const PlayerStatus& status_or_idle(const PlayerStatus* status) {
    // A null status counts as a default-constructed one, so null and idle compare equal, and the
    // kept copy never holds a pointer.
    static const PlayerStatus idle;
    return status ? *status : idle;
}

const UpdateStatus& status_or_idle(const UpdateStatus* status) {
    static const UpdateStatus idle;
    return status ? *status : idle;
}

} // namespace

bool FrameDamage::needs_drawing(const FrameInputs& inputs, std::uint64_t content_revision,
                                Clock::time_point now) {
    // E.g. with a frame drawn at t=0 and the player idle, unchanged inputs at t=0.5 s give false,
    // and at t=1.0 s they give true again.
    const bool due = !m_last_drawn || now - *m_last_drawn >= kRefreshInterval;
    if (!due && !status_or_idle(inputs.player_status).is_active() &&
        same(m_shown, inputs, content_revision))
        return false;
    remember(inputs, content_revision, now);
    return true;
}

bool FrameDamage::same(const Shown& shown, const FrameInputs& in, std::uint64_t content_revision) {
    // frame_counter is not compared, so a tick alone never forces a frame.
    return shown.content_revision == content_revision && shown.mode == in.mode &&
           shown.category_index == in.category_index && shown.selection == in.selection &&
           shown.volume == in.volume && shown.sleep_choice == in.sleep_choice &&
           shown.sleep_active == in.sleep_active &&
           shown.sleep_remaining_seconds == in.sleep_remaining_seconds &&
           shown.elapsed_seconds == in.elapsed_seconds && shown.favorites == in.favorites &&
           shown.player_status == status_or_idle(in.player_status) &&
           shown.update_status == status_or_idle(in.update_status) &&
           same_items(shown.categories, in.categories) && same_items(shown.channels, in.channels);
}

void FrameDamage::remember(const FrameInputs& in, std::uint64_t content_revision,
                           Clock::time_point now) {
    // assign reuses the vectors' existing capacity, so steady frames allocate nothing once the
    // lists stop growing.
    m_shown.categories.assign(in.categories.begin(), in.categories.end());
    m_shown.channels.assign(in.channels.begin(), in.channels.end());
    m_shown.category_index = in.category_index;
    m_shown.selection = in.selection;
    m_shown.player_status = status_or_idle(in.player_status);
    m_shown.update_status = status_or_idle(in.update_status);
    m_shown.mode = in.mode;
    m_shown.volume = in.volume;
    m_shown.sleep_choice = in.sleep_choice;
    m_shown.sleep_active = in.sleep_active;
    m_shown.sleep_remaining_seconds = in.sleep_remaining_seconds;
    m_shown.elapsed_seconds = in.elapsed_seconds;
    m_shown.favorites = in.favorites;
    m_shown.content_revision = content_revision;
    m_last_drawn = now;
}

} // namespace vavu
