// Update worker figures: checking the signature of, extracting and installing
// a 20 MB package (time and how much the peak memory grows), a check that
// syncs a 2,000-channel list from a local HTTPS server (worker start to
// ChannelsUpdated), and how much memory a check takes against a server whose
// answers never end.
//
// Run it with nothing else on PATH called curl; it starts its own server on
// 127.0.0.1 and works in a scratch folder under the temporary directory.

#include "base/Log.h"
#include "base/Process.h"
#include "ota/PackageExtractor.h"
#include "ota/PackageInstaller.h"
#include "ota/PackageSignature.h"
#include "ota/UpdateCheck.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sodium.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

namespace fs = std::filesystem;
using namespace vavu;

namespace {

const fs::path& scratch() {
    static const fs::path dir =
        fs::temp_directory_path() / ("vavu-ota-bench-" + std::to_string(getpid()));
    return dir;
}

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes `size` bytes of noise (incompressible, so the package really is
// that large) without holding them in memory.
void write_noise(const fs::path& path, size_t size) {
    std::mt19937_64 random(42);
    std::ofstream out(path, std::ios::binary);
    std::uint64_t block[1024];
    for (size_t written = 0; written < size; written += sizeof block) {
        for (auto& word : block)
            word = random();
        out.write(reinterpret_cast<const char*>(block),
                  static_cast<std::streamsize>(std::min(sizeof block, size - written)));
    }
}

// A package like a release: the program, a few scripts and a large asset.
fs::path make_package(size_t payload_bytes) {
    fs::path dir = scratch() / ("payload-" + std::to_string(payload_bytes));
    fs::create_directories(dir);
    write_noise(dir / "big", payload_bytes);
    write_noise(dir / "small", 4096);
    fs::path package = scratch() / ("package-" + std::to_string(payload_bytes) + ".zip");
    int error = 0;
    zip_t* archive = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    auto add = [&](const std::string& name, const fs::path& file) {
        zip_file_add(archive, name.c_str(), zip_source_file(archive, file.c_str(), 0, -1), 0);
    };
    add("va-vu/va-vu", dir / "big");
    add("va-vu/launch.sh", dir / "small");
    for (int i = 0; i < 8; ++i)
        add("va-vu/bin/tool" + std::to_string(i), dir / "small");
    zip_close(archive);
    return package;
}

std::string base64(const unsigned char* bytes, size_t size) {
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();
    return text;
}

// A publisher's key pair and what the manifest would say about a package.
struct BenchSigner {
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];

    BenchSigner() {
        if (sodium_init() < 0)
            std::abort();
        crypto_sign_keypair(public_key, secret_key);
    }
    std::string public_key_text() const { return base64(public_key, sizeof public_key); }
    // Signs in a child process: reading the package whole here would set
    // this process's peak memory and hide what the measured code uses.
    PackageSignature sign(const fs::path& package) const {
        unsigned char digest[crypto_hash_sha256_BYTES];
        unsigned char signature[crypto_sign_BYTES];
        int fds[2];
        if (pipe(fds) != 0)
            std::abort();
        pid_t child = fork();
        if (child == 0) {
            std::ifstream in(package, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            auto data = reinterpret_cast<const unsigned char*>(bytes.data());
            crypto_hash_sha256(digest, data, bytes.size());
            crypto_sign_detached(signature, nullptr, data, bytes.size(), secret_key);
            bool sent = write(fds[1], digest, sizeof digest) == sizeof digest &&
                        write(fds[1], signature, sizeof signature) == sizeof signature;
            _exit(sent ? 0 : 1);
        }
        close(fds[1]);
        bool received = read(fds[0], digest, sizeof digest) == sizeof digest &&
                        read(fds[0], signature, sizeof signature) == sizeof signature;
        close(fds[0]);
        (void)wait_process(child);
        if (!received)
            std::abort();
        char hex[sizeof digest * 2 + 1];
        sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
        return {hex, base64(signature, sizeof signature)};
    }
};

class LocalServer {
  public:
    LocalServer() {
        fs::create_directories(root());
        std::string cert = (scratch() / "cert.pem").string(),
                    key = (scratch() / "key.pem").string();
        (void)run_quiet({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                         "/CN=127.0.0.1", "-keyout", key, "-out", cert});
        fs::path port_file = scratch() / "port";
        m_pid = *spawn_process({"sh", "-c", "exec python3 \"$0\" \"$1\" \"$2\" \"$3\" > \"$4\"",
                                VAVU_HTTPS_SERVER, root().string(), cert, key, port_file.string()});
        for (int i = 0; i < 500 && m_port == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(port_file);
            in >> m_port;
        }
    }
    ~LocalServer() {
        kill(m_pid, SIGKILL);
        (void)wait_process(m_pid);
    }
    fs::path root() const { return scratch() / "root"; }
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(m_port) + path;
    }

  private:
    pid_t m_pid = -1;
    int m_port = 0;
};

LocalServer& server() {
    static LocalServer instance;
    return instance;
}

void BM_ExtractPackage(benchmark::State& state) {
    fs::path package = make_package(static_cast<size_t>(state.range(0)) << 20);
    fs::path app = scratch() / "app";
    long before = peak_rss_kb();
    for (auto _ : state) {
        fs::create_directories(app);
        auto result = extract_package(package.string(), app.string());
        if (!result)
            state.SkipWithError(result.error().c_str());
        state.PauseTiming();
        fs::remove_all(app);
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
    state.SetBytesProcessed(state.iterations() * state.range(0) << 20);
}
BENCHMARK(BM_ExtractPackage)->Arg(20)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// SHA-256 and Ed25519 check of the whole package file, as the installer runs
// it between the download and the extraction.
void BM_VerifyPackageSignature(benchmark::State& state) {
    fs::path package = make_package(static_cast<size_t>(state.range(0)) << 20);
    BenchSigner signer;
    PackageSignature signature = signer.sign(package);
    std::string key = signer.public_key_text();
    long before = peak_rss_kb();
    for (auto _ : state) {
        auto result = verify_package_signature(package.string(), signature, key);
        if (!result)
            state.SkipWithError(result.error().c_str());
    }
    state.counters["peak_rss_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
    state.SetBytesProcessed(state.iterations() * state.range(0) << 20);
}
BENCHMARK(BM_VerifyPackageSignature)->Arg(20)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Download through curl from the local server, size check, signature check
// (argument 1; 0 is a build without a key), extraction, final chmod:
// install_package as the worker runs it (log lines go to /dev/null).
void BM_InstallPackage(benchmark::State& state) {
    fs::path package = make_package(20u << 20);
    fs::copy_file(package, server().root() / "package.zip", fs::copy_options::overwrite_existing);
    BenchSigner signer;
    PackageSignature signature = signer.sign(package);
    OtaConfig config;
    config.package_path = (scratch() / "ra-dizar-update.zip").string();
    config.preferred_install_dir = (scratch() / "installed").string();
    config.update_public_key = state.range(0) != 0 ? signer.public_key_text() : "";
    long before = peak_rss_kb();
    for (auto _ : state) {
        fs::create_directories(config.preferred_install_dir);
        auto result = install_package(server().url("/package.zip"), config, signature);
        if (!result)
            state.SkipWithError(result.error().c_str());
        state.PauseTiming();
        fs::remove_all(config.preferred_install_dir);
        state.ResumeTiming();
    }
    state.counters["peak_rss_growth_kb"] = static_cast<double>(peak_rss_kb() - before);
}
BENCHMARK(BM_InstallPackage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string channel_list(int channels) {
    std::string text = R"({"version":"bench","updatedAt":"2026-10-01T00:00:00Z","categories":[)";
    for (int c = 0; c < 12; ++c)
        text += std::string(c ? "," : "") + R"({"id":"cat)" + std::to_string(c) +
                R"(","name":"Thể loại )" + std::to_string(c) + R"(","nameEn":"Category"})";
    text += R"(],"channels":[)";
    for (int i = 0; i < channels; ++i) {
        std::string id = std::to_string(i);
        text += std::string(i ? ",\n" : "") + R"({"id":"ch)" + id + R"(","name":"Kênh )" + id +
                R"(","shortName":"K)" + id + R"(","frequency":"Live Stream","category":"cat)" +
                std::to_string(i % 12) +
                R"(","color":"0EA5E9","streamUrl":"https://live.example/)" + id +
                R"(/index.m3u8","fallbackUrl":"https://live.example/)" + id +
                R"(/index.m3u8","description":"Kênh truyền hình số )" + id + R"("})";
    }
    return text + "]}";
}

// The whole check worker: manifest (up to date), then the channel list sync
// with its parse and crash-safe save, until ChannelsUpdated is queued.
void BM_CheckAndSyncChannels(benchmark::State& state) {
    std::ofstream(server().root() / "manifest.json")
        << R"({"id":"r","version":"1.0.0","downloadUrl":"u"})";
    std::string list = channel_list(static_cast<int>(state.range(0)));
    std::ofstream(server().root() / "channels_tv.json", std::ios::binary) << list;
    OtaConfig config;
    config.manifest_url = server().url("/manifest.json");
    config.channels_url = server().url("/channels_tv.json");
    std::string catalog_path = (scratch() / "channels.json").string();
    for (auto _ : state) {
        auto [sender, receiver] = UpdateEventQueue::create();
        run_update_check(sender, catalog_path, config);
        auto event = receiver.try_receive();
        if (!event || !std::holds_alternative<ChannelsUpdated>(*event))
            state.SkipWithError("no ChannelsUpdated");
    }
    state.counters["list_bytes"] = static_cast<double>(list.size());
}
BENCHMARK(BM_CheckAndSyncChannels)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// VmHWM of this process in KiB; with `reset`, first set back to what is
// resident now, so the figure covers only what follows.
long high_water_kb(bool reset) {
    if (reset)
        std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::atol(line.c_str() + 6);
    return -1;
}

// A server that never ends its answers, for the manifest and the channel
// list: each captured fetch stops at its limit and counts as failed. The
// counter is how far the peak resident size rose above idle during the check.
void BM_CheckAgainstEndlessServer(benchmark::State& state) {
    std::ofstream(server().root() / "endless.json.endless");
    OtaConfig config;
    config.manifest_url = server().url("/endless.json");
    config.channels_url = server().url("/endless.json");
    std::string catalog_path = (scratch() / "channels.json").string();
    long growth = 0;
    for (auto _ : state) {
        long idle = high_water_kb(true);
        auto [sender, receiver] = UpdateEventQueue::create();
        run_update_check(sender, catalog_path, config);
        growth = std::max(growth, high_water_kb(false) - idle);
        auto event = receiver.try_receive();
        if (!event || !std::holds_alternative<UpdateCheckFailed>(*event))
            state.SkipWithError("no UpdateCheckFailed");
    }
    state.counters["peak_rss_growth_kb"] = static_cast<double>(growth);
}
BENCHMARK(BM_CheckAgainstEndlessServer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The workers log every step; keep the benchmark table readable.
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::remove_all(scratch());
    return 0;
}
