#pragma once

#include "ota/PackageSignature.h"
#include "support/TestSupport.h"

#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vavu::test {

// A real HTTPS server on 127.0.0.1 (Python's http.server over TLS with a
// self-signed certificate made by openssl for this test), serving the files
// of its own root folder. Killed by the destructor.
class HttpsServer {
  public:
    HttpsServer();
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path) const; // "https://127.0.0.1:PORT/path"
    // Serves `bytes` at the URL path `path` ("/ota/va-vu.json").
    void serve(const std::string& path, const std::string& bytes) const;
    // The next `count` requests for `path` are dropped without an answer.
    void drop_next(const std::string& path, int count) const;
    // Requests for `path` get a large body that never finishes.
    void stall(const std::string& path) const;
    // Requests for `path` get an answer without a length that never ends.
    void endless(const std::string& path) const;
    // Request paths in arrival order.
    std::vector<std::string> requests() const;

  private:
    // Creates the behaviour switch file beside the served file.
    void mark(const std::string& path, const std::string& switch_suffix,
              const std::string& content = "") const;

    TempDir m_dir;
    std::string m_root;
    pid_t m_pid = -1;
    int m_port = 0;
};

// A `curl` on PATH that records its arguments, then runs the real curl with
// the URL's scheme and host replaced by the local server, so the compiled-in
// update host reaches the test server.
class CurlWrapper {
  public:
    explicit CurlWrapper(int port);
    const std::string& bin_dir() const { return m_bin; }
    // One argument list per run, in order (argv[0] left out).
    std::vector<std::vector<std::string>> calls() const;
    // PID of the most recent run (the wrapper execs curl, keeping its PID).
    pid_t last_pid() const;

  private:
    TempDir m_dir;
    std::string m_bin;
};

// Puts a folder first on PATH (or replaces PATH) for this test's lifetime.
class ScopedPath {
  public:
    enum class Mode { Prepend, Replace };
    ScopedPath(const std::string& dir, Mode mode = Mode::Prepend);
    ~ScopedPath();
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

  private:
    std::string m_old;
};

struct ZipEntry {
    std::string name;
    std::string content;
    enum class Method { Store, Deflate } method = Method::Deflate;
};

// A ZIP archive (libzip) with the entries in order; padded with an archive
// comment to `min_size` bytes when that is larger.
std::string make_zip(const std::vector<ZipEntry>& entries, size_t min_size = 0);

// Pads an archive without a comment to `min_size` bytes with a comment.
std::string pad_zip(std::string bytes, size_t min_size);

// Replaces every occurrence of `from` by `to` (same length) in `bytes`.
std::string patch_bytes(std::string bytes, const std::string& from, const std::string& to);

// Every path under `dir` with the file's bytes ("<dir>" for a folder), to
// tell whether anything in it changed.
std::map<std::string, std::string> folder_contents(const std::string& dir);

// Standard base64 and lower-case hex SHA-256, as a manifest carries them.
std::string base64(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);

// An Ed25519 key pair standing in for the publisher's: a fresh one, or the
// one grown from a 32-byte seed given in base64.
class TestKey {
  public:
    TestKey();
    explicit TestKey(std::string_view seed_base64);
    std::string public_key() const; // base64, as VAVU_UPDATE_PUBLIC_KEY
    std::string raw_signature(std::string_view bytes) const;
    // The manifest's `sha256` and `signature` for a package of `bytes`.
    PackageSignature sign(std::string_view bytes) const;

  private:
    unsigned char m_public[32];
    unsigned char m_secret[64];
};

// Seed of the key whose public half the test preset builds into the program
// (the bytes 1 to 32), so end-to-end runs can sign packages it accepts. The
// build refuses this key for any real update server.
inline constexpr std::string_view k_build_test_key_seed =
    "AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA=";

} // namespace vavu::test
