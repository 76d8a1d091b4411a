#include "PlayerTestSupport.h"
#include "StaticHttpServer.h"
#include "base/Process.h"
#include "player/Player.h"
#include "player/ProcessTarget.h"
#include "support/TestSupport.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>
#include <vector>

namespace vavu {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::file_exists;
using test::TempDir;

// The engine creates this file once it is playing, and the tests wait for it as the sign of
// playback.
constexpr const char* kMarker = "/tmp/qm_tv_playing";
constexpr const char* kPidFile = "/tmp/qm_tv_stream.pid";

// The panel the fake sysfs describes: 480x240 visible, lines of 512 pixels.
constexpr size_t kLinePixels = 512;
constexpr size_t kPanelWidth = 480;
constexpr size_t kPanelHeight = 240;
// The full framebuffer size: 512 × 240 × 4 = 491520 bytes, one 32-bit pixel per memory line slot.
constexpr size_t kFrameBytes = kLinePixels * kPanelHeight * 4;

// The real engine script and real ffmpeg against a two-second HLS stream
// served from 127.0.0.1; the framebuffer and the sound card are files.
class EngineTest : public testing::Test {
  protected:
    // The stream must exist before the server starts. The variables are set in the test process so
    // each engine it spawns inherits them.
    void SetUp() override {
        if (!test::in_sandbox())
            GTEST_SKIP() << "needs the root sandbox (private /tmp and PID namespace)";
        ASSERT_TRUE(make_stream());
        make_panel();
        ::setenv("VAVU_ENGINE_FB_DEVICE", dir.file("fb").c_str(), 1);
        ::setenv("VAVU_ENGINE_FB_SYSFS", dir.file("sys").c_str(), 1);
        ::setenv("VAVU_ENGINE_AUDIO_SINK", dir.file("audio.raw").c_str(), 1);
        // The server serves the whole temporary folder, so every playlist and segment made by
        // make_stream can be reached by its file name.
        server = std::make_unique<test::StaticHttpServer>(dir.path());
        ASSERT_TRUE(server->ok());
    }

    enum class Sound { With, Without };

    // Two seconds of test picture (and a tone) as HLS with 1 s segments.
    bool make_stream(const std::string& playlist = "stream.m3u8", Sound sound = Sound::With) {
        // Sets up the lavfi test picture input, with a 440 Hz sine tone added as a second input
        // only when sound is wanted.
        std::vector<std::string> argv = {
            "ffmpeg", "-hide_banner", "-loglevel", "error",
            "-f",     "lavfi",        "-i",        "testsrc=size=320x240:rate=25"};
        if (sound == Sound::With)
            argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                                     "-c:a", "aac"});
        // Encodes two seconds with a keyframe every 25 frames (one second at 25 fps), so each
        // one-second HLS segment starts on a keyframe. Segments are named after the playlist plus
        // a number.
        argv.insert(argv.end(),
                    {"-t", "2", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-f", "hls",
                     "-hls_time", "1", "-hls_list_size", "0", "-hls_playlist_type", "vod",
                     "-hls_segment_filename", dir.file(playlist + "%d.ts"), dir.file(playlist)});
        // Returns false when ffmpeg cannot be started as well as when it exits with a failure.
        auto run = run_captured(argv);
        return run && run->status.success();
    }

    void make_panel() {
        std::filesystem::create_directory(dir.file("sys"));
        // The mode gives a visible panel of 480×240.
        test::write_file(dir.file("sys/modes"), "U:480x240p-60\n");
        // The virtual screen is 512 wide and two pages (2 × 240) high.
        test::write_file(dir.file("sys/virtual_size"), "512,480\n");
        test::write_file(dir.file("sys/bits_per_pixel"), "32\n");
        // 2048 bytes per line is 512 pixels at 4 bytes each, which is why kLinePixels is 512 and
        // not the visible 480.
        test::write_file(dir.file("sys/stride"), "2048\n");
    }

    // The engine gets its own process group so a test can signal the engine and all its children
    // at once. Returns −1 when spawning fails, which the ASSERT_GT checks catch.
    pid_t start_engine(const std::string& primary, const std::string& fallback) {
        auto pid =
            spawn_process({"sh", test::source_dir() + "/bin/play_stream.sh", primary, fallback},
                          {ProcessGroup::New, ChildOutput::Discard});
        return pid ? *pid : -1;
    }

    size_t framebuffer_size() { return test::read_file_or_empty(dir.file("fb")).size(); }

    TempDir dir;
    std::unique_ptr<test::StaticHttpServer> server;
};

// Blue, green, red, alpha of the pixel at x, y of the framebuffer file.
std::array<unsigned char, 4> pixel(const std::string& frame, size_t x, size_t y) {
    // Uses the 512-pixel memory line, not the panel width. For example, pixel (10, 120) starts at
    // byte (120 × 512 + 10) × 4 = 245800.
    auto at = (y * kLinePixels + x) * 4;
    return {static_cast<unsigned char>(frame[at]), static_cast<unsigned char>(frame[at + 1]),
            static_cast<unsigned char>(frame[at + 2]), static_cast<unsigned char>(frame[at + 3])};
}

TEST_F(EngineTest, DrawsFramesBeforeItMarksPlayingAndEndsWithTheStream) {
    pid_t engine = start_engine(server->url("/stream.m3u8"), "");
    ASSERT_GT(engine, 0);
    // Up to ten seconds for the engine to fetch the stream and begin playing.
    ASSERT_TRUE(eventually([] { return file_exists(kMarker); }, 10s));
    // By the time the marker exists the first frame is reaching the
    // framebuffer (ffmpeg counts a frame as it hands it to the writer, so on a
    // loaded machine its last rows may still be on their way).
    EXPECT_GT(framebuffer_size(), 0u);
    EXPECT_TRUE(eventually([&] { return framebuffer_size() == kFrameBytes; }, 5s));
    // While playing, the PID file holds the decoder's process id, which must belong to ffmpeg.
    auto decoder = parse_pid_text(test::read_file_or_empty(kPidFile));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(test::process_name(*decoder), "ffmpeg");

    auto exit = wait_process(engine);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->to_string(), "exit status: 0");
    EXPECT_FALSE(file_exists(kPidFile));
    // More than one second of 16-bit stereo at 48 kHz (48000 × 4 bytes) must have reached the
    // audio sink file.
    EXPECT_GT(test::read_file_or_empty(dir.file("audio.raw")).size(), 48000u * 4);
    // The 320x240 picture is scaled to 320x240 on the 480x240 panel, centred,
    // with black bars; the memory line's tail beyond the panel stays black.
    auto frame = test::read_file_or_empty(dir.file("fb"));
    ASSERT_EQ(frame.size(), kFrameBytes);
    // x = 10 lies in the left bar of the 80-pixel-wide black bars around the 320-pixel picture,
    // and is opaque black.
    EXPECT_EQ(pixel(frame, 10, 120), (std::array<unsigned char, 4>{0, 0, 0, 255}));
    // x = 500 is past the 480 visible pixels, in the line's tail, and its colour bytes must all be
    // zero.
    EXPECT_EQ(pixel(frame, 500, 120)[0] | pixel(frame, 500, 120)[1] | pixel(frame, 500, 120)[2], 0);
    auto middle = pixel(frame, kPanelWidth / 2, 40);
    EXPECT_NE(middle[0] | middle[1] | middle[2], 0);
}

TEST_F(EngineTest, FallsBackWhenThePrimaryAnswers404) {
    // The primary playlist does not exist on the server, so only the fallback can play.
    pid_t engine = start_engine(server->url("/gone.m3u8"), server->url("/stream.m3u8"));
    ASSERT_GT(engine, 0);
    ASSERT_TRUE(eventually([] { return file_exists(kMarker); }, 10s));
    auto exit = wait_process(engine);
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->success());
    auto requests = server->requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0], "/gone.m3u8");
    EXPECT_EQ(requests[1], "/stream.m3u8");
}

TEST_F(EngineTest, FailsWithoutMarkerWhenNoURLPlays) {
    // The first round has no fallback. The second gives the same missing URL as fallback, so each
    // round should make one request.
    for (auto const& fallback : {std::string(), server->url("/gone.m3u8")}) {
        pid_t engine = start_engine(server->url("/gone.m3u8"), fallback);
        ASSERT_GT(engine, 0);
        auto exit = wait_process(engine);
        ASSERT_TRUE(exit);
        EXPECT_EQ(exit->to_string(), "exit status: 1");
        EXPECT_FALSE(file_exists(kMarker));
        EXPECT_FALSE(file_exists(kPidFile));
    }
    // The same URL as fallback is not tried twice.
    EXPECT_EQ(server->requests().size(), 2u);
}

TEST_F(EngineTest, PipesTheSoundIntoAplay) {
    std::filesystem::create_directory(dir.file("bin"));
    test::write_script(dir.file("bin/aplay"), "#!/bin/sh\necho \"$*\" > '" +
                                                  dir.file("aplay.args") + "'\ncat > '" +
                                                  dir.file("aplay.pcm") + "'\n");
    ::unsetenv("VAVU_ENGINE_AUDIO_SINK");
    ::setenv("PATH", (dir.file("bin") + ":" + std::getenv("PATH")).c_str(), 1);
    pid_t engine = start_engine(server->url("/stream.m3u8"), "");
    ASSERT_GT(engine, 0);
    auto exit = wait_process(engine);
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->success());
    EXPECT_EQ(test::read_file_or_empty(dir.file("aplay.args")),
              "-q -t raw -f S16_LE -c 2 -r 48000 -\n");
    // Two seconds of 16-bit stereo at 48 kHz, give or take a frame.
    auto pcm = test::read_file_or_empty(dir.file("aplay.pcm")).size();
    // Two seconds are 384000 bytes; the bound 360000 leaves room for a short end.
    EXPECT_GT(pcm, 190000u * 2 - 20000);
    EXPECT_EQ(framebuffer_size(), kFrameBytes);
}

// A copy of the engine with a stand-in ffmpeg beside it that records its
// arguments, one per line, and fails.
class BundledEngineTest : public EngineTest {
  protected:
    std::string run_bundled() {
        std::filesystem::create_directories(dir.file("app"));
        std::filesystem::copy_file(test::source_dir() + "/bin/play_stream.sh",
                                   dir.file("app/play_stream.sh"),
                                   std::filesystem::copy_options::overwrite_existing);
        test::write_script(dir.file("app/ffmpeg"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                                       dir.file("bundled.args") + "'\n");
        auto engine =
            spawn_process({"sh", dir.file("app/play_stream.sh"), "http://127.0.0.1:1/a.m3u8", ""},
                          {ProcessGroup::New, ChildOutput::Discard});
        if (!engine)
            return "";
        auto exit = wait_process(*engine);
        EXPECT_TRUE(exit && exit->to_string() == "exit status: 1");
        return test::read_file_or_empty(dir.file("bundled.args"));
    }
};

TEST_F(BundledEngineTest, PrefersTheBundledFfmpegNextToTheScript) {
    auto args = run_bundled();
    // The URL appearing right after -i shows that the ffmpeg beside the script received the
    // command.
    EXPECT_NE(args.find("\n-i\nhttp://127.0.0.1:1/a.m3u8\n"), std::string::npos) << args;
}

TEST_F(BundledEngineTest, FitsTheVideoToThePanelFromSysfs) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> sysfs;
        const char* filter;
    };
    // Without usable sysfs values the target is 1280×720. A virtual height of twice the panel
    // height still gives one page. At 16 bpp a stride of 2560 bytes is 1280 pixels, so the
    // 1024-wide picture is padded on the right to the full memory line.
    const Case cases[] = {
        {{},
         "scale=1280:720:force_original_aspect_ratio=decrease:flags=fast_bilinear,"
         "pad=1280:720:(ow-iw)/2:(oh-ih)/2,format=bgra"},
        {{{"modes", "U:1024x768p-60\n"}, {"bits_per_pixel", "32\n"}, {"stride", "4096\n"}},
         "scale=1024:768:force_original_aspect_ratio=decrease:flags=fast_bilinear,"
         "pad=1024:768:(ow-iw)/2:(oh-ih)/2,format=bgra"},
        // A double-buffered virtual screen holds two pages of the panel.
        {{{"virtual_size", "1280,1440\n"}},
         "scale=1280:720:force_original_aspect_ratio=decrease:flags=fast_bilinear,"
         "pad=1280:720:(ow-iw)/2:(oh-ih)/2,format=bgra"},
        {{{"virtual_size", "1024,768\n"}, {"bits_per_pixel", "16\n"}, {"stride", "2560\n"}},
         "scale=1024:768:force_original_aspect_ratio=decrease:flags=fast_bilinear,"
         "pad=1024:768:(ow-iw)/2:(oh-ih)/2,format=rgb565le,pad=1280:768:0:0"},
        {{{"modes", "garbage\n"}, {"virtual_size", "x,y\n"}},
         "scale=1280:720:force_original_aspect_ratio=decrease:flags=fast_bilinear,"
         "pad=1280:720:(ow-iw)/2:(oh-ih)/2,format=bgra"},
    };
    for (auto const& c : cases) {
        // Removes the panel written by SetUp, so each case sees only its own sysfs files.
        std::filesystem::remove_all(dir.file("sys"));
        std::filesystem::create_directory(dir.file("sys"));
        for (auto [name, value] : c.sysfs)
            test::write_file(dir.file("sys/") + name, value);
        auto args = run_bundled();
        EXPECT_NE(args.find(std::string("\n-vf\nrealtime,") + c.filter + "\n"), std::string::npos)
            << args;
    }
}

// The bundled aplay's static ALSA library reads /usr/share/alsa/alsa.conf; only
// a firmware without one gets the configuration beside the engine, and one the
// user set always stands.
TEST_F(BundledEngineTest, PointsAplayAtItsOwnAlsaConfigOnlyWhenTheFirmwareHasNone) {
    struct Case {
        bool system_config;
        const char* user_config;
        const char* expected; // relative to the app folder when it starts with "app/"
    };
    // One row per case: whether a system ALSA config exists, the user's ALSA_CONFIG_PATH if any,
    // and the value aplay should see.
    const Case cases[] = {
        {true, nullptr, ""},
        {false, nullptr, "app/alsa.conf"},
        {false, "/etc/mine.conf", "/etc/mine.conf"},
    };
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::create_directories(dir.file("app"));
    test::write_file(dir.file("app/alsa.conf"), "pcm.default { type null }\n");
    test::write_file(dir.file("system-alsa.conf"), "");
    test::write_script(dir.file("bin/aplay"),
                       "#!/bin/sh\nprintf 'config=%s' \"$ALSA_CONFIG_PATH\" > '" +
                           dir.file("aplay.config") + "'\ncat >/dev/null\n");
    ::unsetenv("VAVU_ENGINE_AUDIO_SINK");
    ::setenv("PATH", (dir.file("bin") + ":" + std::getenv("PATH")).c_str(), 1);
    // A system config file that exists leaves ALSA_CONFIG_PATH empty. A missing one points it at
    // app/alsa.conf, and a path the user already set always stays.
    for (auto const& c : cases) {
        ::setenv("VAVU_ENGINE_SYSTEM_ALSA_CONFIG",
                 dir.file(c.system_config ? "system-alsa.conf" : "none.conf").c_str(), 1);
        if (c.user_config)
            ::setenv("ALSA_CONFIG_PATH", c.user_config, 1);
        else
            ::unsetenv("ALSA_CONFIG_PATH");
        // Removing the previous result means a case that never reaches aplay shows as an empty
        // file, not the last case's value.
        std::filesystem::remove(dir.file("aplay.config"));
        run_bundled();
        std::string expected = c.expected;
        if (expected.starts_with("app/"))
            expected = dir.file(expected);
        EXPECT_EQ(test::read_file_or_empty(dir.file("aplay.config")), "config=" + expected)
            << c.system_config << " " << (c.user_config ? c.user_config : "-");
    }
    ::unsetenv("ALSA_CONFIG_PATH");
    ::unsetenv("VAVU_ENGINE_SYSTEM_ALSA_CONFIG");
}

// On a machine without a framebuffer the engine must not create a plain file
// in the device's place. /dev is this case's own tmpfs with only the null device.
TEST_F(EngineTest, RefusesToRunWithoutAFramebufferDevice) {
    // Needs the sandbox's root rights. Mounting over /dev hides every device, including any real
    // framebuffer.
    ASSERT_EQ(::mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755"), 0);
    // Recreates only /dev/null (character device 1:3), since the engine's shell still needs it.
    ASSERT_EQ(::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)), 0);
    ::unsetenv("VAVU_ENGINE_FB_DEVICE");
    pid_t engine = start_engine(server->url("/stream.m3u8"), "");
    ASSERT_GT(engine, 0);
    auto exit = wait_process(engine);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->to_string(), "exit status: 1");
    // With the framebuffer variable unset, the engine must fail before creating /dev/fb0 and
    // before fetching anything.
    EXPECT_FALSE(file_exists("/dev/fb0"));
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(EngineTest, PlaysAStreamWithoutSound) {
    ASSERT_TRUE(make_stream("silent.m3u8", Sound::Without));
    pid_t engine = start_engine(server->url("/silent.m3u8"), "");
    ASSERT_GT(engine, 0);
    auto exit = wait_process(engine);
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->success());
    EXPECT_TRUE(file_exists(kMarker));
    EXPECT_EQ(framebuffer_size(), kFrameBytes);
}

TEST_F(EngineTest, KillingTheGroupLeavesNothingRunning) {
    pid_t engine = start_engine(server->url("/stream.m3u8"), "");
    ASSERT_GT(engine, 0);
    ASSERT_TRUE(eventually([] { return file_exists(kMarker); }, 10s));
    ::kill(-engine, SIGKILL);
    (void)wait_process(engine);
    // Killing the process group must take the engine's children with it, so nothing is left
    // running.
    EXPECT_TRUE(eventually([] { return test::other_live_processes().empty(); }, 2s));
}

TEST_F(EngineTest, PlayerFollowsAndStopsTheRealEngine) {
    PlayerConfig config;
    // The config lists only the real script and turns desktop players off, so only the engine can
    // play.
    config.engine_candidates = {test::source_dir() + "/bin/play_stream.sh"};
    config.desktop = DesktopBackends::Disabled;
    Player player(config);
    testing::internal::CaptureStdout();
    // Arguments are station name, URL, empty fallback and frequency.
    player.start_stream("VTV1", server->url("/stream.m3u8"), "", "1");
    EXPECT_TRUE(
        eventually([&] { return player.query_status() == PlayerStatus::playing("VTV1"); }, 10s));
    player.stop_playback();
    auto out = testing::internal::GetCapturedStdout();
    // The player's captured log is shown only when something failed.
    if (HasFailure())
        std::cerr << out;
    EXPECT_EQ(player.query_status(), PlayerStatus::idle());
    EXPECT_TRUE(eventually([] { return test::other_live_processes().empty(); }, 2s));
    for (auto* path : {kMarker, kPidFile, "/tmp/qm_tv_state.json"})
        EXPECT_FALSE(file_exists(path)) << path;
}

} // namespace
} // namespace vavu
