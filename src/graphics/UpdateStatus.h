/*
 * Each dialog state is its own struct inside one std::variant. A default-constructed UpdateStatus
 * holds UpdateIdle, its first alternative. The defaulted equality makes two statuses equal only
 * when they hold the same alternative with equal fields.
 */
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace vavu {

// What the update dialog shows. Owned by the main thread.
struct UpdateIdle {
    // Empty states are always equal to each other, so comparing them reduces to comparing which
    // alternative is held.
    bool operator==(const UpdateIdle&) const = default;
};
struct UpdateChecking {
    bool operator==(const UpdateChecking&) const = default;
};
struct UpdateAvailable {
    std::string version;
    std::string download_url;
    bool operator==(const UpdateAvailable&) const = default;
};
struct UpdateChannelsUpdated {
    std::uint64_t channel_count = 0;
    bool operator==(const UpdateChannelsUpdated&) const = default;
};
struct UpdateDownloading {
    float progress = 0.0f;
    bool operator==(const UpdateDownloading&) const = default;
};
struct UpdateFailed {
    std::string message;
    bool operator==(const UpdateFailed&) const = default;
};

using UpdateStatus = std::variant<UpdateIdle, UpdateChecking, UpdateAvailable,
                                  UpdateChannelsUpdated, UpdateDownloading, UpdateFailed>;

} // namespace vavu
