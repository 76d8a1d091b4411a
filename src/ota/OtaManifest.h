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
    // The package's signature (optional, empty when absent); see
    // PackageSignature.
    std::string sha256;
    std::string signature;

    bool operator==(const OtaManifest&) const = default;
};

} // namespace vavu
