#pragma once

#include "base/Queue.h"
#include "catalog/ChannelCatalog.h"
#include "ota/OtaManifest.h"

#include <string>
#include <variant>

namespace vavu {

// Messages from an update check worker to the main thread.
struct ManifestReady {
    OtaManifest manifest;
};
struct ChannelsUpdated {
    ChannelCatalog catalog;
};
struct UpdateCheckFailed {
    std::string message;
};

using UpdateEvent = std::variant<ManifestReady, ChannelsUpdated, UpdateCheckFailed>;
using UpdateEventQueue = Queue<UpdateEvent>;
using UpdateEventSender = UpdateEventQueue::Sender;
using UpdateEventReceiver = UpdateEventQueue::Receiver;

} // namespace vavu
