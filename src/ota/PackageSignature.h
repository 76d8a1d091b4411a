#pragma once

#include "base/Result.h"

#include <string>
#include <string_view>

namespace vavu {

// What a signed manifest says about the package it offers. Both texts are
// empty when the manifest carries no such keys.
struct PackageSignature {
    // Lower-case hex SHA-256 of the package file.
    std::string sha256;
    // Standard base64 of the 64-byte Ed25519 signature of the package file.
    std::string signature;

    bool operator==(const PackageSignature&) const = default;
};

// Checks the downloaded package at `package_path` against what the manifest
// claimed, with `public_key` (standard base64 of a 32-byte Ed25519 key) as the
// only trusted signer. Neither the connection nor the clock is trusted: the
// download runs without certificate checks, so this is the one thing that
// tells the publisher's package from anyone else's.
//
// In order, the first failure wins:
//   - either manifest key missing:                "package is not signed"
//   - SHA-256 of the file differs from `sha256`:  "package checksum mismatch"
//   - `signature` not base64 of 64 bytes, or not
//     made over these bytes by `public_key`:      "package signature invalid"
// An unreadable file fails with "Failed to open downloaded archive: {error}";
// a `public_key` that is not base64 of 32 bytes (the build refuses one, so
// only a test can pass it) with "update public key is invalid".
// The file is mapped read-only, not copied, and is never changed or removed.
Result<void> verify_package_signature(const std::string& package_path,
                                      const PackageSignature& claimed, std::string_view public_key);

} // namespace vavu
