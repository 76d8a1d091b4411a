// The simulator's desktop window as a user meets it: the real va-vu on a
// private X server, real key presses typed into its window, and what the
// window shows compared pixel for pixel with the renderer's own frame of the
// same state.
#include "XSession.h"
#include "catalog/CatalogParser.h"
#include "catalog/ChannelView.h"
#include "graphics/Renderer.h"
#include "graphics/Screens.h"
#include "player/AudioControl.h"
#include "support/EndToEndFixtures.h"
#include "support/RunningProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace vavu::test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Size {
    int width = kWidth;
    int height = kHeight;
};

// The guide state the program should be in, rendered by the library.
struct ExpectedScreen {
    size_t selection = 0;
    FavoritesSet favourites;
    PlayerStatus player;
    ScreenMode mode = ScreenMode::Guide;
};

Bitmap render_expected(const ExpectedScreen& screen, Size size = {}) {
    auto catalog = parse_catalog(kEndToEndCatalog);
    EXPECT_TRUE(catalog) << catalog.error();
    std::vector<const Category*> categories;
    std::vector<const Channel*> view;
    build_category_list(*catalog, screen.favourites, categories);
    build_channel_view(*catalog, categories, 0, screen.favourites, view);
    UpdateStatus update = UpdateIdle{};
    FrameInputs inputs;
    inputs.categories = categories;
    inputs.channels = view;
    inputs.selection = screen.selection;
    inputs.player_status = &screen.player;
    inputs.update_status = &update;
    inputs.mode = screen.mode;
    inputs.volume = kDefaultVolume;
    inputs.favorites = &screen.favourites;
    Renderer renderer(size.width, size.height);
    render_frame(renderer, inputs);
    return renderer.back_buffer();
}

// `frame` enlarged `factor` times pixel by pixel, at (left, top) in a black
// width × height picture.
Bitmap enlarged(const Bitmap& frame, int factor, Size size, int left, int top) {
    Bitmap out(std::uint32_t(size.width), std::uint32_t(size.height), 0xFF000000);
    for (int y = 0; y < int(frame.height) * factor; ++y)
        for (int x = 0; x < int(frame.width) * factor; ++x)
            out.row(std::uint32_t(top + y))[left + x] =
                frame.at(std::uint32_t(x / factor), std::uint32_t(y / factor));
    return out;
}

// Part of the screen; width 0 means all of it.
struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the window's picture and the frame first differ, or nothing.
std::optional<std::string> first_difference(const Screenshot& shot, const Bitmap& frame,
                                            Region region) {
    if (shot.width != int(frame.width) || shot.height != int(frame.height))
        return "window is " + std::to_string(shot.width) + "x" + std::to_string(shot.height);
    if (region.width == 0)
        region = {0, 0, shot.width, shot.height};
    size_t differing = 0;
    std::string first;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) {
            std::uint32_t want = frame.at(x, y) & 0xFFFFFF;
            std::uint32_t got = shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)];
            if (want != got && differing++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) +
                        "): " + std::to_string(got) + " instead of " + std::to_string(want);
        }
    if (differing == 0)
        return std::nullopt;
    return std::to_string(differing) + " pixels differ, first at " + first;
}

struct WindowEndToEnd : testing::Test {
    TempDir dir;
    std::unique_ptr<PrivateXServer> server;
    std::unique_ptr<XClient> client;
    std::unique_ptr<RunningProgram> va;
    unsigned long window = 0;

    void SetUp() override {
        if (!in_sandbox())
            GTEST_SKIP() << "needs the root sandbox";
        if (!xvfb_installed())
            GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs xvfb)";
        auto started = PrivateXServer::start();
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        auto connected = XClient::connect(server->display_name());
        ASSERT_TRUE(connected) << connected.error();
        client = std::move(*connected);
        write_file(dir.file("channels.json"), kEndToEndCatalog);
        mkdir(dir.file("bin").c_str(), 0755);
        write_script(dir.file("bin/play_stream.sh"), kEndToEndEngine);
    }

    // Starts va-vu on the private display and waits for its window.
    void start(std::map<std::string, std::string> extra_env = {}, Size size = {}) {
        ProgramOptions options;
        options.working_directory = dir.path();
        options.env = std::move(extra_env);
        options.env["TRIMUI_SIMULATOR"] = "1";
        options.env["DISPLAY"] = server->display_name();
        va = std::make_unique<RunningProgram>(options);
        const std::string geometry = std::to_string(size.width) + "x" + std::to_string(size.height);
        ASSERT_TRUE(va->wait_for_line(
            "[Window] Showing the screen in a " + geometry + " desktop window", 30s))
            << va->output();
        auto found = client->wait_for_window("VA-VU");
        ASSERT_TRUE(found) << "no mapped window titled VA-VU";
        window = *found;
        client->focus(window);
    }

    // Types a key and waits until the main loop has received `action` once
    // more than before.
    void key(const std::string& keysym, const std::string& action) {
        key_then(keysym, "[Main] Received action: " + action);
    }
    // The same, waiting for one more log line containing `line`.
    void key_then(const std::string& keysym, const std::string& line) {
        size_t before = va->count_lines(line);
        ASSERT_TRUE(client->tap(keysym)) << "no key " << keysym;
        ASSERT_TRUE(eventually([&] { return va->count_lines(line) > before; }))
            << keysym << " did not give " << line << "\n"
            << va->output();
    }

    // Polls the window until it shows `frame` in `region`; the last
    // difference on time-out.
    testing::AssertionResult shows(const Bitmap& frame, Region region = {}) {
        std::optional<std::string> difference = "no picture of the window";
        auto deadline = std::chrono::steady_clock::now() + 15s;
        do {
            if (auto shot = client->capture(window))
                difference = first_difference(*shot, frame, region);
            if (!difference)
                return testing::AssertionSuccess();
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return testing::AssertionFailure() << *difference;
    }

    void expect_exit_status(int expected) {
        auto status = va->wait_exit(15s);
        ASSERT_TRUE(status) << "the program is still running";
        EXPECT_EQ(status->to_string(), "exit status: " + std::to_string(expected));
    }
};

// Xvfb has no GPU, so the window takes SDL's software path on its own; the
// OpenGL path (what a desktop with a GPU gets) is asked for by name.
struct WindowRenderers : WindowEndToEnd, testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Renderers, WindowRenderers, testing::Values("default", "opengl"));

TEST_P(WindowRenderers, ShowsTheRenderedGuideAsKeysChangeIt) {
    std::map<std::string, std::string> env;
    if (std::string(GetParam()) != "default")
        env["SDL_RENDER_DRIVER"] = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(env));
    const std::string renderer = env.empty() ? "software" : GetParam();
    EXPECT_EQ(va->count_lines("(SDL renderer: " + renderer + ")"), 1u) << va->output();
    ExpectedScreen screen;
    EXPECT_TRUE(shows(render_expected(screen))) << "guide at start";

    ASSERT_NO_FATAL_FAILURE(key("Down", "Down"));
    ASSERT_NO_FATAL_FAILURE(key("Down", "Down"));
    screen.selection = 2;
    EXPECT_TRUE(shows(render_expected(screen))) << "after two Down presses";

    ASSERT_NO_FATAL_FAILURE(key("i", "ToggleFavorite"));
    ASSERT_TRUE(va->wait_for_line("[Favorites] Added k1 to favorites"));
    screen.favourites.insert("k1");
    EXPECT_TRUE(shows(render_expected(screen))) << "with Kids One a favourite";

    // Nothing plays: closing the window leaves at once, as Menu does.
    client->request_close(window);
    expect_exit_status(0);
    EXPECT_EQ(va->lines().back(), "[Main] Clean exit (not playing).");
}

TEST_P(WindowRenderers, AResizedWindowKeepsTheAspectAndSharpPixels) {
    std::map<std::string, std::string> env;
    if (std::string(GetParam()) != "default")
        env["SDL_RENDER_DRIVER"] = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(env));
    const Bitmap guide = render_expected({});
    client->resize(window, 2 * kWidth, 2 * kHeight);
    EXPECT_TRUE(shows(enlarged(guide, 2, {2 * kWidth, 2 * kHeight}, 0, 0))) << "twice the size";
    // Wider than 16:9: black bars left and right, the frame at its own size.
    client->resize(window, kWidth + 120, kHeight);
    EXPECT_TRUE(shows(enlarged(guide, 1, {kWidth + 120, kHeight}, 60, 0))) << "with bars";
}

TEST_F(WindowEndToEnd, TheBrickGetsItsOwnPanelSize) {
    const Size brick{1024, 768};
    ASSERT_NO_FATAL_FAILURE(start({{"TRIMUI_DEVICE", "TrimUI Brick"}}, brick));
    ASSERT_NO_FATAL_FAILURE(key("Down", "Down"));
    ExpectedScreen screen;
    screen.selection = 1;
    EXPECT_TRUE(shows(render_expected(screen, brick)));
}

TEST_F(WindowEndToEnd, ClosingWhilePlayingAsksFirstAndEscapeLeaves) {
    pid_t engine = start_background_session();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(va->wait_for_line("[AudioPlayer] Reconnected to background playback session"));

    client->request_close(window);
    ASSERT_TRUE(va->wait_for_line("[Main] Received action: Exit"));
    ExpectedScreen screen;
    screen.player = PlayerStatus::playing("Kids Two");
    screen.mode = ScreenMode::ExitDialog;
    // The dialog only: the guide dimmed around it animates the playing
    // channel's equaliser and clock. Inset past the rounded corners.
    Region dialog{(kWidth - 400) / 2 + 12, (kHeight - 180) / 2 + 12, 400 - 24, 180 - 24};
    EXPECT_TRUE(shows(render_expected(screen), dialog)) << "exit dialog";

    ASSERT_NO_FATAL_FAILURE(key("Escape", "Cancel")); // B in the dialog: full exit
    expect_exit_status(0);
    EXPECT_TRUE(
        va->wait_for_line("[Main] Full Exit selected. Stopping playback and returning to MainUI."));
    EXPECT_TRUE(eventually([&] { return waitpid(engine, nullptr, WNOHANG) == engine; }));
}

TEST_F(WindowEndToEnd, KeysActAsTheHandheldsButtons) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Full screen logs no received actions: there the line is what it did.
    const std::string back_from_full_screen = "[Main] Exiting Fullscreen TV Video Mode...";
    const std::pair<const char*, std::string> keys[] = {
        {"Down", "Down"},
        {"Up", "Up"},
        {"Right", "Right"},
        {"Left", "Left"},
        {"Next", "NextCategory"},  // Page Down: R1
        {"Prior", "PrevCategory"}, // Page Up: L1
        {"e", "NextCategory"},
        {"q", "PrevCategory"},
        {"s", "Down"},
        {"w", "Up"},
        {"equal", "VolumeUp"},
        {"minus", "VolumeDown"},
        {"KP_Add", "VolumeUp"},
        {"KP_Subtract", "VolumeDown"},
        {"y", "ToggleFavorite"},
        {"i", "ToggleFavorite"},
        {"p", "NowPlayingToggle"},
        {"BackSpace", "Cancel"}, // back to the guide
        {"Return", "Confirm"},   // watch: full screen
        {"Escape", back_from_full_screen},
        {"space", "Confirm"},
        {"BackSpace", back_from_full_screen},
    };
    for (auto const& [keysym, what] : keys) {
        if (what.starts_with("["))
            ASSERT_NO_FATAL_FAILURE(key_then(keysym, what));
        else
            ASSERT_NO_FATAL_FAILURE(key(keysym, what));
    }
    EXPECT_EQ(va->count_lines("[Main] Entering Fullscreen TV Video Mode: News One"), 2u);
    EXPECT_EQ(va->count_lines("[Main] Exiting Fullscreen TV Video Mode..."), 2u);
    ASSERT_NO_FATAL_FAILURE(key("m", "Exit"));
    expect_exit_status(0);
}

TEST_F(WindowEndToEnd, AHeldKeyRepeats) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(client->press("Down", true));
    bool repeated =
        eventually([&] { return va->count_lines("[Main] Received action: Down") >= 3; });
    client->press("Down", false);
    EXPECT_TRUE(repeated) << va->output();
}

} // namespace
} // namespace vavu::test
