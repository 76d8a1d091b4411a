/*
 * Tests FrameDamage, which decides from the FrameInputs, a change counter and the time whether a
 * frame must be drawn. It then runs a whole Shell against fake ports whose display renders real
 * pixels. The first test changes one input at a time against a still guide. SessionFixture steps
 * the shell through a long session and, after each iteration, compares the presented pixels with a
 * from-scratch render of shell.frame_inputs(). Any frame skipped wrongly therefore shows up as a
 * pixel mismatch.
 */
#include "main/FrameDamage.h"

#include "FakePorts.h"
#include "graphics/Screens.h"
#include "main/Shell.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace vavu {
namespace {

using namespace std::chrono_literals;
using Clock = FrameDamage::Clock;

// One input of a still guide changed at a time: each must be drawn.
TEST(FrameDamage, EveryShownInputCountsAndTheTickOnlyWhileAStreamRuns) {
    Category news{"news", "Tin", "News"};
    Channel a, b;
    a.id = "a";
    b.id = "b";
    std::vector<const Category*> categories{&news};
    std::vector<const Channel*> channels{&a, &b}, fewer{&a}, other{&b, &a};
    FavoritesSet favourites, other_favourites;
    PlayerStatus idle, error = PlayerStatus::error("x"), playing = PlayerStatus::playing("A");
    UpdateStatus downloading = UpdateDownloading{0.25f}, further = UpdateDownloading{0.5f};
    // Every call builds the same inputs pointing to the same locals, so two base() results differ
    // in nothing.
    auto base = [&] {
        FrameInputs in;
        in.categories = categories;
        in.channels = channels;
        in.player_status = &idle;
        in.update_status = &downloading;
        in.favorites = &favourites;
        return in;
    };
    struct Case {
        const char* what;
        std::function<void(FrameInputs&)> change;
        bool drawn;
    };
    // Each case applies one change to a base frame and says whether it must be drawn.
    // frame_counter alone is not drawn, but a playing status is, because then the frame ticks.
    const Case cases[] = {
        {"nothing", [](FrameInputs&) {}, false},
        {"tick alone", [](FrameInputs& in) { in.frame_counter += 7; }, false},
        {"tick while playing", [&](FrameInputs& in) { in.player_status = &playing; }, true},
        {"category index", [](FrameInputs& in) { in.category_index = 1; }, true},
        {"selection", [](FrameInputs& in) { in.selection = 1; }, true},
        {"view size", [&](FrameInputs& in) { in.channels = fewer; }, true},
        {"view order", [&](FrameInputs& in) { in.channels = other; }, true},
        {"categories", [&](FrameInputs& in) { in.categories = {}; }, true},
        {"player error", [&](FrameInputs& in) { in.player_status = &error; }, true},
        {"download progress", [&](FrameInputs& in) { in.update_status = &further; }, true},
        {"mode", [](FrameInputs& in) { in.mode = ScreenMode::ExitDialog; }, true},
        {"volume", [](FrameInputs& in) { in.volume = 5; }, true},
        {"sleep choice", [](FrameInputs& in) { in.sleep_choice = 2; }, true},
        {"sleep active", [](FrameInputs& in) { in.sleep_active = true; }, true},
        {"sleep countdown", [](FrameInputs& in) { in.sleep_remaining_seconds = 59; }, true},
        {"viewing time", [](FrameInputs& in) { in.elapsed_seconds = 3; }, true},
        {"favourites set", [&](FrameInputs& in) { in.favorites = &other_favourites; }, true},
    };
    // A fresh FrameDamage per case, so each starts with the forced first draw.
    for (const auto& c : cases) {
        FrameDamage damage;
        auto t = Clock::time_point{} + 1h;
        ASSERT_TRUE(damage.needs_drawing(base(), 0, t)) << "the first frame is always drawn";
        FrameInputs in = base();
        c.change(in);
        EXPECT_EQ(damage.needs_drawing(in, 0, t + 16ms), c.drawn) << c.what;
        // While playing every frame is drawn, so the repeat check applies only to still inputs.
        if (in.player_status != &playing) {
            EXPECT_FALSE(damage.needs_drawing(in, 0, t + 32ms)) << c.what << ", again";
        }
    }

    FrameDamage damage;
    auto t = Clock::time_point{} + 1h;
    ASSERT_TRUE(damage.needs_drawing(base(), 0, t));
    // The second argument is a change counter; moving it from 0 to 1 forces a draw with inputs
    // unchanged.
    EXPECT_TRUE(damage.needs_drawing(base(), 1, t + 16ms)) << "catalog or favourites changed";
    // The last draw was at t+16ms, only 983 ms earlier, so nothing is drawn; t+1016ms is exactly
    // 1000 ms after it.
    EXPECT_FALSE(damage.needs_drawing(base(), 1, t + 999ms));
    EXPECT_TRUE(damage.needs_drawing(base(), 1, t + 1016ms)) << "a second after the last draw";
    // After forget the next call draws regardless of inputs or time.
    damage.forget();
    EXPECT_TRUE(damage.needs_drawing(base(), 1, t + 1032ms)) << "the screen was lent out";
}

Channel channel(std::string id, std::string category) {
    Channel c;
    c.id = id;
    c.name = "Kênh " + id;
    c.short_name = id;
    c.category = std::move(category);
    c.stream_url = "http://127.0.0.1/" + id + ".m3u8";
    c.frequency = "HD";
    return c;
}

// Channels alternate between "kids" and "news" by index; c0 is kids, c1 is news.
ChannelCatalog session_catalog(int count) {
    ChannelCatalog catalog;
    catalog.version = "1";
    catalog.categories = {{"all", "Tất Cả", "All"}, {"news", "Tin", "News"}};
    for (int i = 0; i < count; ++i)
        catalog.channels.push_back(channel("c" + std::to_string(i), i % 2 ? "news" : "kids"));
    return catalog;
}

// A display that keeps what was presented, the way the device's memory does,
// and lets a test paint over it as another program would.
class ScreenDisplay final : public DisplayPort {
  public:
    // The screen starts black and changes only when something is drawn, so a skipped iteration
    // keeps the previous picture.
    ScreenDisplay(std::uint32_t w, std::uint32_t h) : renderer(w, h), screen(w, h, 0) {}
    void draw_frame(const FrameInputs& inputs) override {
        ++frames;
        render_frame(renderer, inputs);
        screen.pixels = renderer.back_buffer().pixels;
    }
    void draw_connecting_page(std::string_view name, std::uint32_t pass) override {
        render_connecting_page(renderer, name, pass);
        screen.pixels = renderer.back_buffer().pixels;
    }
    void reset_pan() override {}
    // Fills every pixel with one colour no render here produces.
    void paint_over() { std::fill(screen.pixels.begin(), screen.pixels.end(), 0xFF123456); }

    Renderer renderer;
    Bitmap screen;
    int frames = 0;
};

// queue.second is moved into the shell while actions keeps a copy of the sender, so tests inject
// actions into the shell's own queue.
struct SessionFixture : testing::Test {
    static constexpr std::uint32_t kWidth = 1024, kHeight = 768;
    test::TempDir dir;
    test::FakePlayback playback;
    ScreenDisplay display{kWidth, kHeight};
    Renderer reference{kWidth, kHeight};
    test::FakeWorkers workers;
    test::FakeSystem system;
    std::pair<ActionSender, ActionReceiver> queue = ActionQueue::create();
    ActionSender actions = queue.first;
    Shell shell{ShellPorts{playback, display, workers, system},
                LoadedCatalog{session_catalog(12), "channels.json"}, FavoritesSet{},
                FavoritesLocation{dir.file("none/f.json"), dir.file("none"), dir.file("f.json")},
                std::move(queue.second)};
    int iterations = 0;

    // One iteration; then the display must hold what a from-scratch
    // rendering of the same state shows.
    void step(std::initializer_list<Action> list = {}, std::chrono::milliseconds extra = 0ms) {
        // Advancing the fake clock before the iteration lets timers see the extra time.
        system.time += extra;
        for (auto a : list)
            actions.send(a);
        testing::internal::CaptureStdout();
        shell.run_iteration();
        testing::internal::GetCapturedStdout();
        ++iterations;
        // Renders the same state from scratch into reference; the assert then compares it with
        // what the display holds.
        render_frame(reference, shell.frame_inputs());
        ASSERT_TRUE(display.screen.pixels == reference.back_buffer().pixels)
            << "iteration " << iterations << " differs from a fresh frame";
    }
    void steps(int count, std::chrono::milliseconds extra = 0ms) {
        for (int i = 0; i < count; ++i)
            step({}, extra);
    }
};

TEST_F(SessionFixture, TheDisplayAlwaysShowsWhatAFreshFrameShows) {
    steps(3);
    step({Action::Down});
    step({Action::Down, Action::NextCategory});
    step({Action::Up});
    steps(2);
    step({Action::ToggleFavorite});
    step({Action::PrevCategory}); // the favourites tab
    step({Action::ToggleFavorite});
    steps(2);
    step({Action::MuteToggle}); // sleep timer on: the pill counts down
    steps(6, 400ms);
    step({Action::MuteToggle});
    step({Action::OtaUpdate});
    steps(2);
    shell.update_sender().send(
        ManifestReady{{"m", "9.9", "http://127.0.0.1/p.zip", "", "", "", ""}});
    steps(2);
    step({Action::Confirm}); // downloading
    shell.update_sender().send(UpdateCheckFailed{"mạng lỗi"});
    steps(2);
    step({Action::Cancel});
    playback.level = 40; // volume changed elsewhere
    steps(2);

    // Full screen: the connecting page, then the engine paints the display.
    auto entered = system.time;
    // The stream marker appears 150 ms into full screen. The hook paints over the display from 200
    // ms and sends Cancel once at 400 ms, after which left stops it.
    system.marker = [&] { return system.time - entered >= 150ms; };
    bool left = false;
    system.on_sleep = [&] {
        if (left)
            return;
        if (system.time - entered >= 200ms)
            display.paint_over();
        if (system.time - entered >= 400ms) {
            actions.send(Action::Cancel);
            left = true;
        }
    };
    step({Action::Down});
    // Back in the guide, the painted-over screen must be redrawn for the pixel check to pass.
    step({Action::Confirm}); // back to the very same guide picture
    system.on_sleep = nullptr;
    steps(3);

    // A stream plays in the guide: the equaliser moves every frame.
    playback.status = PlayerStatus::connecting("Kênh c1");
    playback.start_time = system.time;
    steps(3);
    playback.status = PlayerStatus::playing("Kênh c1");
    steps(5, 200ms);
    step({Action::NowPlayingToggle});
    steps(4, 300ms);
    step({Action::NowPlayingToggle, Action::Exit}); // exit dialog while playing
    steps(2);
    step({Action::Exit});
    step({Action::Cancel}); // stops the stream
    playback.start_time.reset();
    steps(3);

    ChannelCatalog other = session_catalog(5);
    other.channels[0].name = "Đổi tên";
    shell.update_sender().send(ChannelsUpdated{other});
    steps(3);

    // Still screens were skipped: far fewer frames drawn than iterations.
    EXPECT_LT(display.frames, iterations * 3 / 4);
}

// 63 iterations at 16 ms are 1008 ms, which crosses the one-second refresh exactly once.
TEST_F(SessionFixture, AStillGuideDrawsOnceASecondAndCoversForeignPaint) {
    step();
    const int first = display.frames;
    for (int i = 0; i < 63; ++i)
        shell.run_iteration(); // 16 ms each on the fake clock
    EXPECT_EQ(display.frames - first, 1) << "one refresh in a second of still guide";

    // Foreign paint is invisible to the inputs; only the one-second refresh can cover it within
    // the next 63 iterations.
    display.paint_over();
    for (int i = 0; i < 63; ++i)
        shell.run_iteration();
    render_frame(reference, shell.frame_inputs());
    EXPECT_TRUE(display.screen.pixels == reference.back_buffer().pixels)
        << "another program's paint outlived the one-second refresh";
}

} // namespace
} // namespace vavu
