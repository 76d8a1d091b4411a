// The publishing script's output read back by the program's own code: the
// manifest parser, the catalog parser, the signature check and the package
// extractor.
#include "base/Process.h"
#include "catalog/CatalogParser.h"
#include "ota/ManifestParser.h"
#include "ota/PackageExtractor.h"
#include "ota/PackageSignature.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <random>

namespace vavu {
namespace {

// Fills size bytes from a fixed-seed generator, so every run gets the same program; each char
// keeps the low 8 bits of a 32-bit draw. Random bytes barely compress, which keeps a 70'000-byte
// program above the 50000 floor that the refusal test checks.
std::string incompressible(size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

std::string publish_script() {
    return test::source_dir() + "/tools/publish/publish.py";
}

// With no newline, find returns npos and substr keeps the whole text; in a .pub file the first
// line holds the base64 key.
std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class PublishTool : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(work.file("build/src/main"));
        test::write_file(work.file("launch.sh"), "#!/bin/sh\n./va-vu\n");
        test::write_file(work.file("channels.json"),
                         R"({"version":"9","categories":[],"channels":[]})");
        // Every test gets a fresh key pair in its own temporary folder; a fatal failure here means
        // the test body never runs.
        auto made = make_key(key_file);
        // A launch failure prints the Result's error, and a script that ran but failed prints its
        // stderr.
        ASSERT_TRUE(made && made->status.success()) << (made ? made->err : made.error());
    }

    // The script runs as the docs show: by its own path, so its interpreter
    // line picks the Python that Debian's python3-nacl installs into.
    Result<CapturedRun> make_key(const std::string& path) {
        return run_captured({publish_script(), "key", path});
    }

    // Gives an empty string when the .pub file is missing.
    std::string public_key(const std::string& path) const {
        return first_line(test::read_file_or_empty(path + ".pub"));
    }

    // Overwrites the built program on each call, then publishes it as version 1.0.1 into public/,
    // with the channel list and launch script that SetUp wrote.
    Result<CapturedRun> publish(const std::string& program_bytes, const std::string& key) {
        test::write_file(work.file("build/src/main/va-vu"), program_bytes);
        return run_captured({publish_script(), "--version", "1.0.1", "--base-url",
                             "https://updates.example.org/", "--key", key, "--build-dir",
                             work.file("build"), "--out", work.file("public"), "--summary",
                             "Sửa lỗi", "--channels", work.file("channels.json"), "--launch-script",
                             work.file("launch.sh")});
    }

    test::TempDir work;
    // Declared after work, so work is built first and file() already has its folder.
    std::string key_file = work.file("publisher.key");
};

TEST_F(PublishTool, OutputIsWhatTheDeviceReads) {
    std::string program = incompressible(70'000);
    auto run = publish(program, key_file);
    ASSERT_TRUE(run && run->status.success()) << (run ? run->err : run.error());

    auto manifest = parse_manifest(test::read_file_or_empty(work.file("public/ota/va-vu.json")));
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->id, "va-vu-1.0.1");
    EXPECT_EQ(manifest->version, "1.0.1");
    EXPECT_EQ(manifest->download_url, "https://updates.example.org/va-vu-1.0.1.zip");
    // The manifest carries no channel URL even though --channels is given; the catalog is
    // published beside it as channels_tv.json.
    EXPECT_EQ(manifest->channels_url, "");
    EXPECT_EQ(manifest->summary, "Sửa lỗi");
    std::string package = work.file("public/va-vu-1.0.1.zip");
    PackageSignature signature{manifest->sha256, manifest->signature};
    auto verified = verify_package_signature(package, signature, public_key(key_file));
    EXPECT_TRUE(verified) << verified.error();
    // A second key pair shows the check depends on the key: the same package and claims are
    // refused with the exact text under another public key.
    ASSERT_TRUE(make_key(work.file("other.key")));
    EXPECT_EQ(verify_package_signature(package, signature, public_key(work.file("other.key"))),
              Result<void>(failure("package signature invalid")));

    auto catalog = parse_catalog(test::read_file_or_empty(work.file("public/channels_tv.json")));
    ASSERT_TRUE(catalog) << catalog.error();
    EXPECT_EQ(catalog->version, "9");

    std::string app = work.file("app");
    std::filesystem::create_directories(app);
    auto extracted = extract_package(package, app);
    ASSERT_TRUE(extracted) << extracted.error();
    EXPECT_EQ(test::read_file_or_empty(app + "/va-vu"), program);
    EXPECT_EQ(test::read_file_or_empty(app + "/launch.sh"), "#!/bin/sh\n./va-vu\n");
    // The script adds bin/play_stream.sh from the source tree by itself; no option names it.
    EXPECT_EQ(test::read_file_or_empty(app + "/bin/play_stream.sh"),
              test::read_file_or_empty(test::source_dir() + "/bin/play_stream.sh"));
}

TEST_F(PublishTool, RefusesAPackageTheDeviceWouldReject) {
    // Four bytes: the script starts, so run holds a value, but it exits nonzero and leaves no
    // package behind.
    auto run = publish("tiny", key_file);
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->status.success());
    EXPECT_NE(run->err.find("refuses anything under 50000"), std::string::npos) << run->err;
    EXPECT_FALSE(test::file_exists(work.file("public/va-vu-1.0.1.zip")));
}

TEST_F(PublishTool, RefusesThePublicKeyFileAsSigningKey) {
    // Both files hold 32 bytes of base64; signing with the public one would
    // publish packages every device refuses.
    auto run = publish(incompressible(70'000), key_file + ".pub");
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->status.success());
    EXPECT_NE(run->err.find("is not a private key"), std::string::npos) << run->err;
    EXPECT_FALSE(test::file_exists(work.file("public/va-vu-1.0.1.zip")));
}

TEST_F(PublishTool, KeyPairIsPrivateAndNeverOverwritten) {
    // The private key must be readable and writable by its owner alone.
    EXPECT_EQ(std::filesystem::status(key_file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // 44 characters is the padded base64 length of 32 bytes.
    EXPECT_EQ(public_key(key_file).size(), 44u);
    std::string private_key = test::read_file_or_empty(key_file);

    // A second key run on the same path must fail and leave the private key exactly as it was.
    auto again = make_key(key_file);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->status.success());
    EXPECT_NE(again->err.find("already exists"), std::string::npos) << again->err;
    EXPECT_EQ(test::read_file_or_empty(key_file), private_key);
}

TEST_F(PublishTool, PrivateKeyNeverGoesIntoTheSourceTree) {
    // The refusal must come before anything is written, so no key file appears in the source tree.
    std::string inside = test::source_dir() + "/tools/publish/test-publisher.key";
    auto run = make_key(inside);
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->status.success());
    EXPECT_NE(run->err.find("inside the source tree"), std::string::npos) << run->err;
    EXPECT_FALSE(test::file_exists(inside));
}

} // namespace
} // namespace vavu
