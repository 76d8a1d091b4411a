#include "ota/PackageInstaller.h"

#include "base/Log.h"
#include "base/Process.h"
#include "ota/CurlFetch.h"
#include "ota/PackageExtractor.h"
#include "ota/PackageSignature.h"

#include <climits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {

namespace {

// Two installs must never share the package file or the install directory;
// the shell may start a worker per confirmation, so they queue here.
std::mutex& install_mutex() {
    static std::mutex mutex;
    return mutex;
}

// The fetch options with "-o FILE" before the URL: curl writes the package
// straight to disk and prints nothing.
std::vector<std::string> download_arguments(const std::string& url, const OtaConfig& config) {
    auto args = curl_fetch_arguments(url, config.download_timeouts, config.curl_program);
    args.insert(args.end() - 1, {"-o", config.package_path});
    return args;
}

Result<void> download(const std::string& url, const OtaConfig& config) {
    auto pid = spawn_process(download_arguments(url, config));
    if (!pid)
        return failure("Download error: " + pid.error());
    auto status = wait_process(*pid);
    if (!status || !status->success())
        return failure("Failed to download update file");
    return {};
}

Result<void> check_size(const OtaConfig& config) {
    struct stat info {};
    if (stat(config.package_path.c_str(), &info) == 0 && info.st_size >= config.min_package_size)
        return {};
    return failure("Downloaded update file is too small or corrupt");
}

// The working directory can be any path; quote it unless it is plainly safe,
// so a folder name with blanks or shell syntax cannot run anything else.
std::string shell_word(const std::string& path) {
    bool plain = !path.empty() && path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                         "abcdefghijklmnopqrstuvwxyz"
                                                         "0123456789/._-+") == std::string::npos;
    if (plain)
        return path;
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Only the publisher's packages may be extracted. A build without a key (no
// real update server) skips the check.
Result<void> check_signature(const PackageSignature& signature, const OtaConfig& config) {
    if (config.update_public_key.empty())
        return {};
    return verify_package_signature(config.package_path, signature, config.update_public_key);
}

// Download, checks of the whole package, then the new files into place
// (staged, then swapped). Yields the install directory. Leaves the package
// file behind at any step; the caller removes it.
Result<std::string> download_and_extract(const std::string& url, const OtaConfig& config,
                                         const PackageSignature& signature) {
    if (auto downloaded = download(url, config); !downloaded)
        return failure(downloaded.error());
    if (auto sized = check_size(config); !sized)
        return failure(sized.error());
    if (auto verified = check_signature(signature, config); !verified)
        return failure(verified.error());
    std::string dir = choose_install_dir(config);
    if (auto extracted = extract_package(config.package_path, dir); !extracted)
        return failure(extracted.error());
    return dir;
}

void make_programs_executable(const std::string& dir, const OtaConfig& config) {
    std::string word = shell_word(dir);
    std::string command = "chmod +x " + word + "/bin/* " + word + "/launch.sh 2>/dev/null || true";
    auto pid = spawn_process({config.shell_program, "-c", command});
    if (pid)
        (void)wait_process(*pid);
}

} // namespace

std::string choose_install_dir(const OtaConfig& config) {
    struct stat info {};
    if (stat(config.preferred_install_dir.c_str(), &info) == 0)
        return config.preferred_install_dir;
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) != nullptr)
        return buffer;
    return ".";
}

Result<void> install_package(const std::string& download_url, const OtaConfig& config,
                             const PackageSignature& signature) {
    std::lock_guard lock(install_mutex());
    log_line("[OTA] Downloading package update from: " + download_url);
    unlink(config.package_path.c_str());
    auto dir = download_and_extract(download_url, config, signature);
    // Whatever the outcome: a partial or rejected package left in /tmp (a
    // small tmpfs on the device) would crowd out the session file.
    unlink(config.package_path.c_str());
    if (!dir)
        return failure(dir.error());
    make_programs_executable(*dir, config);
    log_line("[OTA] Installation completed to " + *dir);
    return {};
}

void run_update_install(std::string download_url, const OtaConfig& config,
                        PackageSignature signature) {
    auto installed = install_package(download_url, config, signature);
    if (!installed) {
        log_line("[OTA] Update failed: " + installed.error());
        return;
    }
    log_line("[OTA] Application updated successfully! Triggering restart code 42...");
    exit_now(k_restart_exit_status);
}

} // namespace vavu
