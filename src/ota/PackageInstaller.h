#pragma once

#include "base/Result.h"
#include "ota/OtaConfig.h"
#include "ota/PackageSignature.h"

#include <string>

namespace vavu {

// The folder the package is installed into: the preferred install directory
// when anything exists at that path, else the working directory, else ".".
std::string choose_install_dir(const OtaConfig& config);

// Downloads the package at `download_url` with curl into the package file,
// checks its size floor, then, when the config holds an update public key,
// the manifest's `signature` of it (see verify_package_signature), extracts
// it into the install directory (see extract_package: all files or none),
// deletes the package file and makes the program files executable with a
// final shell command. The package file is deleted on every failure too.
// Logs "[OTA] Downloading package update from: {url}" first and "[OTA]
// Installation completed to {dir}" on success. Only one install runs at a
// time in a process; a second caller waits.
Result<void> install_package(const std::string& download_url, const OtaConfig& config = {},
                             const PackageSignature& signature = {});

// Update install worker body: on success logs the restart line and ends the
// process with status 42 from this thread; on failure logs
// "[OTA] Update failed: {error}" and returns.
void run_update_install(std::string download_url, const OtaConfig& config = {},
                        PackageSignature signature = {});

} // namespace vavu
