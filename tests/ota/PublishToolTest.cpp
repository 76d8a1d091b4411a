// The publishing script's output read back by the program's own code: the
// manifest parser, the catalog parser and the package extractor.
#include "base/Process.h"
#include "catalog/CatalogParser.h"
#include "ota/ManifestParser.h"
#include "ota/PackageExtractor.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <random>

namespace vavu {
namespace {

std::string incompressible(size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

class PublishTool : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(work.file("build/src/main"));
        test::write_file(work.file("launch.sh"), "#!/bin/sh\n./va-vu\n");
        test::write_file(work.file("channels.json"),
                         R"({"version":"9","categories":[],"channels":[]})");
    }

    Result<CapturedRun> publish(const std::string& program_bytes) {
        test::write_file(work.file("build/src/main/va-vu"), program_bytes);
        return run_captured({"python3", test::source_dir() + "/tools/publish/publish.py",
                             "--version", "1.0.1", "--base-url", "https://updates.example.org/",
                             "--build-dir", work.file("build"), "--out", work.file("public"),
                             "--summary", "Sửa lỗi", "--channels", work.file("channels.json"),
                             "--launch-script", work.file("launch.sh")});
    }

    test::TempDir work;
};

TEST_F(PublishTool, OutputIsWhatTheDeviceReads) {
    std::string program = incompressible(70'000);
    auto run = publish(program);
    ASSERT_TRUE(run && run->status.success()) << (run ? run->err : run.error());

    auto manifest = parse_manifest(test::read_file_or_empty(work.file("public/ota/va-vu.json")));
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(*manifest,
              (OtaManifest{"va-vu-1.0.1", "1.0.1", "https://updates.example.org/va-vu-1.0.1.zip",
                           "", "Sửa lỗi"}));
    auto catalog = parse_catalog(test::read_file_or_empty(work.file("public/channels_tv.json")));
    ASSERT_TRUE(catalog) << catalog.error();
    EXPECT_EQ(catalog->version, "9");

    std::string app = work.file("app");
    std::filesystem::create_directories(app);
    auto extracted = extract_package(work.file("public/va-vu-1.0.1.zip"), app);
    ASSERT_TRUE(extracted) << extracted.error();
    EXPECT_EQ(test::read_file_or_empty(app + "/va-vu"), program);
    EXPECT_EQ(test::read_file_or_empty(app + "/launch.sh"), "#!/bin/sh\n./va-vu\n");
    EXPECT_EQ(test::read_file_or_empty(app + "/bin/play_stream.sh"),
              test::read_file_or_empty(test::source_dir() + "/bin/play_stream.sh"));
}

TEST_F(PublishTool, RefusesAPackageTheDeviceWouldReject) {
    auto run = publish("tiny");
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->status.success());
    EXPECT_NE(run->err.find("refuses anything under 50000"), std::string::npos) << run->err;
    EXPECT_FALSE(test::file_exists(work.file("public/va-vu-1.0.1.zip")));
}

} // namespace
} // namespace vavu
