// The whole program as a user drives it: the update button, then the
// confirmation, against the test server; the run must end with the restart
// status and the new files in the application folder.
#include "OtaTestKit.h"
#include "support/RunningProgram.h"

#include <cstdlib>
#include <filesystem>

namespace vavu {
namespace {

using namespace std::chrono_literals;

TEST(UpdateEndToEnd, ConfirmedUpdateInstallsAndEndsWithRestartStatus) {
    VAVU_REQUIRE_SANDBOX();
    const std::string app_dir = "/mnt/SDCARD/Apps/va-vu";
    std::filesystem::create_directories(app_dir);
    test::HttpsServer server;
    test::CurlWrapper curl(server.port());
    server.serve("/ota/va-vu.json",
                 R"({"id":"r2","version":"1.0.1",)"
                 R"("downloadUrl":"https://updates.va-vu.invalid/va-vu-1.0.1.zip"})");
    server.serve("/va-vu-1.0.1.zip", test::make_zip({{"va-vu/bin/va-vu", "new build"},
                                                     {"va-vu/launch.sh", "#!/bin/sh\n"}},
                                                    60'000));
    test::TempDir cwd;

    test::ProgramOptions options;
    options.working_directory = cwd.path();
    options.env = {{"TRIMUI_SIMULATOR", "1"},
                   {"PATH", curl.bin_dir() + ":" + std::string(std::getenv("PATH"))}};
    options.unset_env = {"TRIMUI_DEVICE", "DISPLAY", "WAYLAND_DISPLAY"};
    test::RunningProgram program(options);

    ASSERT_TRUE(test::send_command("OTA\n"));
    ASSERT_TRUE(program.wait_for_line("[OTA] Checking for system update at:")) << program.output();
    ASSERT_TRUE(program.wait_for_line("[OTA] Newer version available: 1.0.1 (current: 1.0.0)"))
        << program.output();
    // The dialog takes the offer on the main loop's next frame.
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(test::send_command("CONFIRM\n"));

    auto status = program.wait_exit(20s);
    ASSERT_TRUE(status) << program.output();
    EXPECT_EQ(status->to_string(), "exit status: 42") << program.output();
    EXPECT_TRUE(program.wait_for_line("[OTA] Installation completed to " + app_dir));
    EXPECT_TRUE(program.wait_for_line(
        "[OTA] Application updated successfully! Triggering restart code 42..."));
    EXPECT_EQ(test::read_file_or_empty(app_dir + "/bin/va-vu"), "new build");
    EXPECT_EQ(test::file_mode(app_dir + "/bin/va-vu"), 0755);
    EXPECT_EQ(test::file_mode(app_dir + "/launch.sh"), 0755);
    EXPECT_FALSE(test::file_exists("/tmp/ra-dizar-update.zip"));
}

} // namespace
} // namespace vavu
