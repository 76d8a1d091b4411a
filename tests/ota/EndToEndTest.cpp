// The whole program as a user drives it: the update button, then the
// confirmation, against the test server. A package signed with the key the
// build trusts must end the run with the restart status and the new files in
// the application folder; a forged one must change nothing.
#include "OtaTestKit.h"
#include "ota/OtaConfig.h"
#include "support/RunningProgram.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace vavu {
namespace {

using namespace std::chrono_literals;

const std::string k_app_dir = "/mnt/SDCARD/Apps/va-vu";

class UpdateEndToEnd : public testing::Test {
  protected:
    void SetUp() override {
        VAVU_REQUIRE_SANDBOX();
        // The package is signed with the test key; a build without a key
        // ignores the signature, a build with another key could not pass.
        ASSERT_TRUE(compiled_update_public_key().empty() ||
                    compiled_update_public_key() == key.public_key())
            << "this build trusts a key the tests cannot sign with";
        std::filesystem::create_directories(k_app_dir + "/bin");
        test::write_file(k_app_dir + "/bin/va-vu", "old build");
    }

    // Offers `served` as version 1.0.1 with the manifest claims `signature`.
    void offer(const std::string& served, const PackageSignature& signature) {
        server.serve("/ota/va-vu.json",
                     R"({"id":"r2","version":"1.0.1",)"
                     R"("downloadUrl":"https://updates.va-vu.invalid/va-vu-1.0.1.zip",)"
                     R"("sha256":")" +
                         signature.sha256 + R"(","signature":")" + signature.signature + R"("})");
        server.serve("/va-vu-1.0.1.zip", served);
    }

    // Starts the program, asks for the update and confirms it.
    std::unique_ptr<test::RunningProgram> confirm_update() {
        test::ProgramOptions options;
        options.working_directory = cwd.path();
        options.env = {{"TRIMUI_SIMULATOR", "1"},
                       {"PATH", curl.bin_dir() + ":" + std::string(std::getenv("PATH"))}};
        options.unset_env = {"TRIMUI_DEVICE", "DISPLAY", "WAYLAND_DISPLAY"};
        auto program = std::make_unique<test::RunningProgram>(options);
        EXPECT_TRUE(test::send_command("OTA\n"));
        EXPECT_TRUE(program->wait_for_line("[OTA] Checking for system update at:"))
            << program->output();
        EXPECT_TRUE(program->wait_for_line("[OTA] Newer version available: 1.0.1 (current: 1.0.0)"))
            << program->output();
        // The dialog takes the offer on the main loop's next frame.
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(test::send_command("CONFIRM\n"));
        return program;
    }

    test::TestKey key{test::k_build_test_key_seed};
    test::HttpsServer server;
    test::CurlWrapper curl{server.port()};
    test::TempDir cwd;
    std::string package = test::make_zip(
        {{"va-vu/bin/va-vu", "new build"}, {"va-vu/launch.sh", "#!/bin/sh\n"}}, 60'000);
};

TEST_F(UpdateEndToEnd, ConfirmedUpdateInstallsAndEndsWithRestartStatus) {
    offer(package, key.sign(package));
    auto program = confirm_update();

    auto status = program->wait_exit(20s);
    ASSERT_TRUE(status) << program->output();
    EXPECT_EQ(status->to_string(), "exit status: 42") << program->output();
    EXPECT_TRUE(program->wait_for_line("[OTA] Installation completed to " + k_app_dir));
    EXPECT_TRUE(program->wait_for_line(
        "[OTA] Application updated successfully! Triggering restart code 42..."));
    EXPECT_EQ(test::read_file_or_empty(k_app_dir + "/bin/va-vu"), "new build");
    EXPECT_EQ(test::file_mode(k_app_dir + "/bin/va-vu"), 0755);
    EXPECT_EQ(test::file_mode(k_app_dir + "/launch.sh"), 0755);
    EXPECT_FALSE(test::file_exists("/tmp/ra-dizar-update.zip"));
}

TEST_F(UpdateEndToEnd, ForgedPackageIsRefusedAndTheProgramRunsOn) {
    if (compiled_update_public_key().empty())
        GTEST_SKIP() << "this build has no update key (the test preset sets one)";
    // What a hostile network can do: its own package, a matching checksum,
    // and a signature it lifted from a genuine release.
    std::string forged = test::make_zip({{"va-vu/bin/va-vu", "hostile build"}}, 60'000);
    offer(forged, {test::sha256_hex(forged), key.sign(package).signature});
    auto before = test::folder_contents(k_app_dir);
    auto program = confirm_update();

    ASSERT_TRUE(program->wait_for_line("[OTA] Update failed: package signature invalid", 20s))
        << program->output();
    ASSERT_TRUE(test::send_command("CANCEL\n"));
    ASSERT_TRUE(test::send_command("EXIT\n"));
    auto status = program->wait_exit(20s);
    ASSERT_TRUE(status) << program->output();
    EXPECT_EQ(status->to_string(), "exit status: 0") << program->output();
    EXPECT_EQ(test::folder_contents(k_app_dir), before);
    EXPECT_FALSE(test::file_exists("/tmp/ra-dizar-update.zip"));
}

} // namespace
} // namespace vavu
