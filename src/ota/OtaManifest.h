#pragma once

#include <string>

namespace vavu {

// The update server's manifest. Field order is the positional JSON order.
struct OtaManifest {
    std::string id;
    std::string version;
    std::string download_url;
    std::string channels_url;
    std::string summary;

    bool operator==(const OtaManifest&) const = default;
};

} // namespace vavu
