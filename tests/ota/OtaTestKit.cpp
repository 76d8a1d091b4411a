/*
 * Test helpers for the OTA tests, built in a set order. HttpsServer starts a Python TLS server
 * with a certificate made just for it, then reads back the port that server reports. Its files,
 * its behaviour switch files and its request log all live in one temporary root. CurlWrapper
 * writes a shell `curl` that logs each run and sends the URL to that port; ScopedPath puts it on
 * PATH. So a fixture builds the server first, the wrapper from `port()`, then the PATH scope. The
 * free functions build and patch ZIP archives and wrap libsodium for base64, SHA-256 and Ed25519
 * signing.
 */
#include "OtaTestKit.h"

#include "base/Process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sodium.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <zip.h>

namespace vavu::test {

namespace {

// Records a gtest failure instead of aborting, so setup goes on and later checks report what else
// went wrong; a command that cannot start counts as failed too.
void run_or_fail(const std::vector<std::string>& argv) {
    auto status = run_quiet(argv);
    if (!status || !status->success())
        ADD_FAILURE() << "command failed: " << argv[0];
}

// An absolute path is needed because the wrapper's own `curl` sits first on PATH, and its final
// `exec` would otherwise run the wrapper again.
std::string real_curl() {
    for (auto dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        std::string path = std::string(dir) + "/curl";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "curl";
}

// A trailing newline adds no empty last line, and empty text gives an empty list.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// `m_root` is built from `m_dir`, so `m_dir` must stay declared before it.
HttpsServer::HttpsServer() : m_root(m_dir.file("root")) {
    std::filesystem::create_directories(m_root);
    std::string cert = m_dir.file("cert.pem"), key = m_dir.file("key.pem");
    run_or_fail({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                 "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                 "-keyout", key, "-out", cert});
    std::string script = source_dir() + "/tests/ota/fixtures/https_server.py";
    std::string port_file = m_dir.file("port");
    // The paths travel as positional parameters `$0`..`$4` rather than being spliced into the
    // command text, so spaces or quotes in them need no escaping. `exec` makes the Python process
    // keep the spawned PID, so the destructor's kill reaches the server itself.
    auto pid = spawn_process({"sh", "-c", "exec python3 \"$0\" \"$1\" \"$2\" \"$3\" > \"$4\"",
                              script, m_root, cert, key, port_file});
    if (!pid) {
        ADD_FAILURE() << "cannot start the test server: " << pid.error();
        return;
    }
    m_pid = *pid;
    // Polls the port file every 10 ms for up to 500 rounds (about 5 s). `atoi` gives 0 for an
    // empty or not yet written file, so the loop simply tries again.
    for (int i = 0; i < 500 && m_port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_port = std::atoi(read_file_or_empty(port_file).c_str());
    }
    if (m_port == 0)
        ADD_FAILURE() << "the test server did not report its port";
}

// `m_pid` stays -1 when spawning failed, so nothing is killed. `wait_process` reaps the child so
// it does not linger as a zombie.
HttpsServer::~HttpsServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        (void)wait_process(m_pid);
    }
}

std::string HttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

// `path` is expected to start with "/", because it is appended to the root as is: "/pkg/a.zip"
// maps to "<root>/pkg/a.zip".
void HttpsServer::serve(const std::string& path, const std::string& bytes) const {
    std::filesystem::path file = m_root + path;
    std::filesystem::create_directories(file.parent_path());
    write_file(file.string(), bytes);
}

void HttpsServer::drop_next(const std::string& path, int count) const {
    mark(path, ".drop", std::to_string(count));
}

void HttpsServer::stall(const std::string& path) const {
    mark(path, ".stall");
}

void HttpsServer::endless(const std::string& path) const {
    mark(path, ".endless");
}

// The switch file is the served file's path plus the suffix, e.g. "<root>/pkg/a.zip.drop" holding
// "1" for `drop_next(path, 1)`.
void HttpsServer::mark(const std::string& path, const std::string& switch_suffix,
                       const std::string& content) const {
    std::filesystem::path file = m_root + path;
    std::filesystem::create_directories(file.parent_path());
    write_file(file.string() + switch_suffix, content);
}

// Reads the log from the served root; an absent log gives no requests.
std::vector<std::string> HttpsServer::requests() const {
    return split_lines(read_file_or_empty(m_root + "/requests.log"));
}

CurlWrapper::CurlWrapper(int port) : m_bin(m_dir.file("bin")) {
    std::filesystem::create_directories(m_bin);
    std::string log = m_dir.file("calls.log"), pids = m_dir.file("pids.log");
    write_script(m_bin + "/curl",
                 "#!/bin/sh\n"
                 "echo $$ >> '" +
                     pids +
                     "'\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                     log +
                     "'\n"
                     "printf -- '--end--\\n' >> '" +
                     log +
                     "'\n"
                     "n=$#; i=0\n"
                     "for a in \"$@\"; do\n"
                     "  i=$((i+1))\n"
                     "  if [ $i -eq $n ]; then\n"
                     "    a=$(printf '%s' \"$a\" | sed 's#^https://[^/]*#https://127.0.0.1:" +
                     std::to_string(port) +
                     "#')\n"
                     "  fi\n"
                     "  set -- \"$@\" \"$a\"\n"
                     "done\n"
                     "shift $n\n"
                     "exec " +
                     real_curl() + " \"$@\"\n");
}

// Starts with one open list. Each "--end--" closes it and opens the next, and the final `pop_back`
// drops the list left open after the last marker. Two runs "a b" and "c" give {{a,b},{c}}, and an
// empty log gives {}.
std::vector<std::vector<std::string>> CurlWrapper::calls() const {
    std::vector<std::vector<std::string>> calls(1);
    for (auto& line : split_lines(read_file_or_empty(m_dir.file("calls.log")))) {
        if (line == "--end--")
            calls.emplace_back();
        else
            calls.back().push_back(line);
    }
    calls.pop_back();
    return calls;
}

pid_t CurlWrapper::last_pid() const {
    auto lines = split_lines(read_file_or_empty(m_dir.file("pids.log")));
    // -1 when curl never ran.
    return lines.empty() ? -1 : std::atoi(lines.back().c_str());
}

// An unset PATH is saved as "/usr/bin:/bin", so the destructor leaves PATH set to that value. With
// Prepend, "/w/bin" and "/usr/bin" become "/w/bin:/usr/bin".
ScopedPath::ScopedPath(const std::string& dir, Mode mode) {
    const char* old = std::getenv("PATH");
    m_old = old ? old : "/usr/bin:/bin";
    std::string path = mode == Mode::Replace ? dir : dir + ":" + m_old;
    setenv("PATH", path.c_str(), 1);
}

ScopedPath::~ScopedPath() {
    setenv("PATH", m_old.c_str(), 1);
}

std::string make_zip(const std::vector<ZipEntry>& entries, size_t min_size) {
    // Built by hand as 22 bytes: a 4-byte signature and 18 zero bytes, whose last two bytes are
    // the comment length that pad_zip may overwrite.
    if (entries.empty()) // libzip writes no file at all for an empty archive
        return pad_zip(std::string("PK\x05\x06", 4) + std::string(18, '\0'), min_size);
    TempDir dir;
    std::string path = dir.file("package.zip");
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (auto const& entry : entries) {
        // `freep` is 0, so libzip reads the caller's buffers when `zip_close` writes the archive.
        // `entries` must therefore stay alive until then, which it does for the whole call.
        zip_source_t* source =
            zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            ADD_FAILURE() << "zip_file_add " << entry.name << ": " << zip_strerror(archive);
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(
            archive, static_cast<zip_uint64_t>(index),
            entry.method == ZipEntry::Method::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0)
        ADD_FAILURE() << "zip_close: " << zip_strerror(archive);
    return pad_zip(read_file_or_empty(path), min_size);
}

// The two-byte length is stored low byte first. For example, padding a 1,200-byte archive to
// 60,000 gives 58,800 = 0xE5B0, so the last bytes become B0 E5, followed by 58,800 'c' characters.
// Archives already at least `min_size` long come back unchanged.
std::string pad_zip(std::string bytes, size_t min_size) {
    if (bytes.size() < min_size) {
        size_t pad = min_size - bytes.size();
        // The comment length lives in the last two bytes of an archive
        // without a comment.
        bytes[bytes.size() - 2] = static_cast<char>(pad & 0xff);
        bytes[bytes.size() - 1] = static_cast<char>(pad >> 8);
        bytes.append(pad, 'c');
    }
    return bytes;
}

std::string patch_bytes(std::string bytes, const std::string& from, const std::string& to) {
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
        bytes.replace(at, from.size(), to);
    return bytes;
}

// Keys are full paths as the iterator yields them; an empty folder still shows up as "<dir>".
std::map<std::string, std::string> folder_contents(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(dir))
        files[entry.path().string()] =
            entry.is_directory() ? "<dir>" : read_file_or_empty(entry.path().string());
    return files;
}

std::string base64(std::string_view bytes) {
    // The encoded length includes room for a terminating NUL; 3 bytes need 4 characters plus 1.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // the terminating NUL
    return text;
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // 32 digest bytes give 64 hex digits plus a NUL, so 65 chars; the returned `char*` is copied
    // into the std::string.
    char hex[sizeof digest * 2 + 1];
    return sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
}

// Matches the fixed array sizes of `m_public` and `m_secret` declared for TestKey.
static_assert(crypto_sign_PUBLICKEYBYTES == 32 && crypto_sign_SECRETKEYBYTES == 64);

TestKey::TestKey() {
    // libsodium must be initialised before generating keys; a failure is recorded and construction
    // continues.
    if (sodium_init() < 0)
        ADD_FAILURE() << "libsodium did not start";
    crypto_sign_keypair(m_public, m_secret);
}

TestKey::TestKey(std::string_view seed_base64) {
    unsigned char seed[crypto_sign_SEEDBYTES];
    size_t length = 0;
    // The seed must decode to exactly `crypto_sign_SEEDBYTES` bytes; a shorter string, a longer
    // string or bad characters all record a failure. The same seed always yields the same key
    // pair.
    if (sodium_init() < 0 ||
        sodium_base642bin(seed, sizeof seed, seed_base64.data(), seed_base64.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != sizeof seed)
        ADD_FAILURE() << "bad test key seed " << seed_base64;
    crypto_sign_seed_keypair(m_public, m_secret, seed);
}

std::string TestKey::public_key() const {
    return base64({reinterpret_cast<const char*>(m_public), sizeof m_public});
}

std::string TestKey::raw_signature(std::string_view bytes) const {
    // An Ed25519 detached signature is 64 bytes, so its base64 form in `sign` is 88 characters.
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), m_secret);
    return {reinterpret_cast<const char*>(signature), sizeof signature};
}

PackageSignature TestKey::sign(std::string_view bytes) const {
    return {sha256_hex(bytes), base64(raw_signature(bytes))};
}

} // namespace vavu::test
