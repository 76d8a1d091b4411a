// Signed packages through the whole install path: real curl against the local
// HTTPS server, with a test key standing in for the publisher's. Whatever is
// wrong with the package or the manifest's claims about it, a refused package
// must leave the install folder exactly as it was and no download behind.
#include "OtaTestKit.h"
#include "ota/PackageInstaller.h"

#include <filesystem>
#include <functional>

namespace vavu {
namespace {

using test::base64;
using test::make_zip;
using test::sha256_hex;
using test::TestKey;

// The host never resolves; the curl wrapper sends the request to the local server, which serves by
// path, so k_package_path must stay the path part of k_package_url.
constexpr const char* k_package_url = "https://updates.va-vu.invalid/pkg/va-vu-1.0.1.zip";
constexpr const char* k_package_path = "/pkg/va-vu-1.0.1.zip";

// XOR with 1 changes one bit of the last byte and keeps the size; bytes must not be empty.
std::string flip_last_byte(std::string bytes) {
    bytes.back() = static_cast<char>(bytes.back() ^ 1);
    return bytes;
}

class SignedInstall : public testing::Test {
  protected:
    // Seeds the install folder with an old program and a catalog, so every refusal can be checked
    // against an unchanged snapshot; the download lands at package_path and the key comes from the
    // fixture's TestKey.
    void SetUp() override {
        std::filesystem::create_directories(installed("bin"));
        test::write_file(installed("bin/app"), "old program");
        test::write_file(installed("channels.json"), "{}");
        config.package_path = work.file("ra-dizar-update.zip");
        config.preferred_install_dir = install_dir();
        config.update_public_key = key.public_key();
    }

    std::string install_dir() const { return work.file("apps/va-vu"); }
    std::string installed(const std::string& relative) const {
        return install_dir() + "/" + relative;
    }

    // Serves `served` as the package and installs it with the manifest's
    // claims `signature`, as the worker does, keeping the log.
    void run_worker(const std::string& served, const PackageSignature& signature) {
        server.serve(k_package_path, served);
        // The capture covers only the install call, so log holds just its lines.
        testing::internal::CaptureStdout();
        run_update_install(k_package_url, config, signature);
        log = testing::internal::GetCapturedStdout();
    }

    test::TempDir work;
    // server comes before curl and path, which are built from its port and from the wrapper's
    // folder, in that order.
    test::HttpsServer server;
    test::CurlWrapper curl{server.port()};
    test::ScopedPath path{curl.bin_dir()};
    TestKey key;
    OtaConfig config;
    // Built once per test, before any case derives its served bytes and claims from it.
    std::string package = make_zip({{"va-vu/bin/app", "new program"}}, 60'000);
    std::string log;
};

TEST_F(SignedInstall, CorrectlySignedPackageInstallsAndRestarts) {
    server.serve(k_package_path, package);
    // EXPECT_EXIT runs the install in a child process that must exit with 42; the parent sees its
    // work only through the files it left.
    EXPECT_EXIT(run_update_install(k_package_url, config, key.sign(package)),
                testing::ExitedWithCode(42), "");
    EXPECT_EQ(test::read_file_or_empty(installed("bin/app")), "new program");
    EXPECT_FALSE(test::file_exists(config.package_path));
}

struct RefusalCase {
    // Becomes the generated test name, so each case needs its own identifier.
    const char* name;
    // The package served and the manifest's claims, from the signed package
    // and its publisher's key.
    std::function<std::string(const std::string& package)> served;
    std::function<PackageSignature(const std::string& package, const TestKey& key)> claims;
    // The exact text the log must show after "[OTA] Update failed: ".
    const char* reason;
};

// Lets gtest name a failing case instead of dumping its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

std::string same(const std::string& package) {
    return package;
}

// Only the first two cases change the served bytes; the rest serve the signed package unchanged
// and vary the claims.
const RefusalCase k_refusals[] = {
    {"OneFlippedByte", flip_last_byte, [](auto& p, auto& k) { return k.sign(p); },
     "package checksum mismatch"},
    {"TamperedWithMatchingChecksum", flip_last_byte,
     [](auto& p, auto& k) {
         // The checksum now matches the served bytes, so only the signature, made over the
         // unchanged package, can catch the change.
         return PackageSignature{sha256_hex(flip_last_byte(p)), k.sign(p).signature};
     },
     "package signature invalid"},
    {"NoSha256", same,
     [](auto& p, auto& k) {
         // An empty sha256 here, or an empty signature in the next case, is reported as unsigned
         // rather than as a mismatch.
         return PackageSignature{"", k.sign(p).signature};
     },
     "package is not signed"},
    {"NoSignature", same,
     [](auto& p, auto& k) {
         return PackageSignature{k.sign(p).sha256, ""};
     },
     "package is not signed"},
    {"Sha256NotHex", same,
     [](auto& p, auto& k) {
         // A checksum that is not hex is reported as a mismatch, not as a format error.
         return PackageSignature{"not-hex", k.sign(p).signature};
     },
     "package checksum mismatch"},
    {"SignatureNotBase64", same,
     [](auto& p, auto& k) {
         return PackageSignature{k.sign(p).sha256, "!!not base64!!"};
     },
     "package signature invalid"},
    {"SignatureOneByteShort", same,
     [](auto& p, auto& k) {
         // A decoded signature one byte short, or one byte long in the next case, gets the same
         // refusal as a wrong one.
         return PackageSignature{k.sign(p).sha256, base64(k.raw_signature(p).substr(1))};
     },
     "package signature invalid"},
    {"SignatureOneByteLong", same,
     [](auto& p, auto& k) {
         return PackageSignature{k.sign(p).sha256, base64(k.raw_signature(p) + "x")};
     },
     "package signature invalid"},
    {"MadeWithAnotherKey", same, [](auto& p, auto&) { return TestKey().sign(p); },
     "package signature invalid"},
    {"SignatureOfADifferentPackage", same,
     [](auto& p, auto& k) {
         auto other = make_zip({{"va-vu/bin/app", "other program"}}, 60'000);
         // The checksum is right for the served package; only the signature belongs to another
         // package.
         return PackageSignature{sha256_hex(p), k.sign(other).signature};
     },
     "package signature invalid"},
};

class SignedInstallRefusal : public SignedInstall,
                             public testing::WithParamInterface<RefusalCase> {};

TEST_P(SignedInstallRefusal, IsLoggedAndChangesNothing) {
    // A snapshot taken before the attempt; a refusal must leave the folder equal to it and remove
    // the download.
    auto before = test::folder_contents(install_dir());
    run_worker(GetParam().served(package), GetParam().claims(package, key));
    EXPECT_EQ(log, "[OTA] Downloading package update from: " + std::string(k_package_url) +
                       "\n[OTA] Update failed: " + GetParam().reason + "\n");
    EXPECT_EQ(test::folder_contents(install_dir()), before);
    EXPECT_FALSE(test::file_exists(config.package_path));
}

// The generator turns each case's name into its test name, e.g.
// Cases/SignedInstallRefusal.IsLoggedAndChangesNothing/OneFlippedByte.
INSTANTIATE_TEST_SUITE_P(Cases, SignedInstallRefusal, testing::ValuesIn(k_refusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SignedInstall, SizeFloorStillComesFirst) {
    // Four bytes with empty claims report the size failure, not a missing signature, so the size
    // check runs before any signature check.
    run_worker("tiny", {});
    EXPECT_NE(log.find("[OTA] Update failed: Downloaded update file is too small or corrupt\n"),
              std::string::npos)
        << log;
}

TEST_F(SignedInstall, BuildWithoutKeyInstallsUnsignedPackages) {
    // With no public key in the build, install_package accepts a package with no claims; it is
    // called directly because it returns a result that can be checked.
    config.update_public_key.clear();
    server.serve(k_package_path, package);
    auto result = install_package(k_package_url, config);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(test::read_file_or_empty(installed("bin/app")), "new program");
}

} // namespace
} // namespace vavu
