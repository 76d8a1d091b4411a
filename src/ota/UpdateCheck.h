#pragma once

#include "ota/OtaConfig.h"
#include "ota/UpdateEvent.h"

#include <string>

namespace vavu {

// Update check worker body (one run per request, on its own thread). Fetches
// the manifest (one identical retry when the first fetch fails); a version
// newer than the program's own is logged and sent as ManifestReady, and the
// run ends. Otherwise (up to date, unreachable or invalid manifest) the
// channel list sync runs. Sends at most one event; a send to a receiver that
// is gone is ignored.
void run_update_check(UpdateEventSender sender, std::string catalog_path,
                      const OtaConfig& config = {});

// Channel list sync: downloads the channel list (one attempt), parses it as a
// catalog, saves the downloaded bytes unchanged over `catalog_path` (crash
// safe: a temporary file renamed into place) and sends ChannelsUpdated, even
// when saving failed (logged as a warning). Download and parse failures send
// UpdateCheckFailed with the user-facing text and leave the file alone.
void sync_channels(const UpdateEventSender& sender, const std::string& catalog_path,
                   const OtaConfig& config = {});

} // namespace vavu
