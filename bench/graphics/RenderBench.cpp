// Guide frame cost against the floor of filling and copying one frame, and
// the cost of frames whose texts are far longer than any box.
//   graphics_bench [google-benchmark flags]   medians and the ratio
//   graphics_bench --frames N                 N frames only (for callgrind,
//                                             --toggle-collect=*render_frame*)
#include "Scenes.h"
#include "assets/Embedded.h"
#include "catalog/CatalogParser.h"
#include "graphics/FrameInputs.h"
#include "graphics/Screens.h"
#include "support/AllocationCounter.h"

#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace vavu;

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;

// The guide over the all-channels view of the embedded catalog with the
// selected channel playing (equaliser animating): the snapshot scene
// "guide-playing".
struct GuideScene {
    ChannelCatalog catalog;
    SceneState state;
    FrameInputs& inputs = state.inputs;

    explicit GuideScene(std::string_view name) {
        auto parsed = parse_catalog(embedded_channels_json());
        if (!parsed) {
            std::fprintf(stderr, "embedded catalog: %s\n", parsed.error().c_str());
            std::exit(1);
        }
        catalog = std::move(*parsed);
        prepare_scene(state, name, catalog);
    }
};

GuideScene& scene() {
    static GuideScene s("guide-playing");
    return s;
}

// The dialogs over the same guide (not playing there: the snapshot scenes).
GuideScene& exit_scene() {
    static GuideScene s("exit-dialog");
    return s;
}
GuideScene& update_scene() {
    static GuideScene s("update-available");
    return s;
}
GuideScene& still_guide_scene() {
    static GuideScene s("guide");
    return s;
}

// The fastest plain fill: 64-byte block copies, which compile to wide stores.
void fast_fill(std::vector<std::uint32_t>& pixels, std::uint32_t colour) {
    std::array<std::uint32_t, 16> block;
    block.fill(colour);
    size_t i = 0;
    for (; i + block.size() <= pixels.size(); i += block.size())
        std::memcpy(pixels.data() + i, block.data(), sizeof block);
    std::fill(pixels.begin() + std::ptrdiff_t(i), pixels.end(), colour);
}

void BM_Floor(benchmark::State& state) {
    std::vector<std::uint32_t> back(size_t(kWidth) * kHeight);
    std::vector<std::uint32_t> device(back.size());
    std::uint32_t colour = 0xFF0F172A;
    for (auto _ : state) {
        fast_fill(back, colour++);
        std::memcpy(device.data(), back.data(), back.size() * 4);
        benchmark::DoNotOptimize(device.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMicrosecond);

void frame_loop(benchmark::State& state, GuideScene& s) {
    Renderer renderer(kWidth, kHeight);
    std::vector<std::uint32_t> device(size_t(kWidth) * kHeight);
    render_frame(renderer, s.inputs); // first frame fills the glyph cache
    const std::uint64_t before = vavu::bench::heap_allocations();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        s.inputs.frame_counter++;
        render_frame(renderer, s.inputs);
        std::memcpy(device.data(), renderer.back_buffer().pixels.data(), device.size() * 4);
        benchmark::ClobberMemory();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        double(vavu::bench::heap_allocations() - before) / double(frames ? frames : 1);
}
void BM_GuideFrame(benchmark::State& state) {
    frame_loop(state, scene());
}
BENCHMARK(BM_GuideFrame)->Unit(benchmark::kMicrosecond);

// A snapshot scene with the selected channel's name `kHugeBytes` long (it has
// no "-", so the list label is the whole name); with `all_texts` its frequency
// and description too, and the update dialog offers a version and URL as
// long. Every frame must cost what the same scene with normal texts does.
constexpr size_t kHugeBytes = 16u << 20;

std::string huge_text(std::string_view unit) {
    std::string out;
    out.reserve(kHugeBytes + unit.size());
    while (out.size() < kHugeBytes)
        out += unit;
    return out;
}

struct HugeScene {
    ChannelCatalog catalog;
    SceneState state;

    enum class Texts { Normal, Name, All };

    HugeScene(std::string_view name, Texts texts) {
        catalog = scene().catalog;
        Channel& channel = catalog.channels.front();
        if (texts != Texts::Normal)
            channel.name = huge_text("Kênh truyền hình rất dài ");
        if (texts == Texts::All) {
            channel.frequency = huge_text("Live Stream ");
            channel.description = huge_text("Mô tả ");
        }
        prepare_scene(state, name, catalog);
        if (name == "update-available" && texts == Texts::All)
            state.update = UpdateAvailable{huge_text("1.0."), huge_text("https://x/")};
    }
};

void BM_HugeTextFrame(benchmark::State& state, const char* name, HugeScene::Texts texts) {
    HugeScene s(name, texts);
    Renderer renderer(kWidth, kHeight);
    const bool connecting = std::string_view(name) == "connecting";
    const std::string_view channel_name = s.catalog.channels.front().name;
    for (auto _ : state) {
        s.state.inputs.frame_counter++;
        if (connecting)
            render_connecting_page(renderer, channel_name, s.state.inputs.frame_counter);
        else
            render_frame(renderer, s.state.inputs);
        benchmark::ClobberMemory();
    }
}
using Texts = HugeScene::Texts;
BENCHMARK_CAPTURE(BM_HugeTextFrame, guide_normal, "guide-playing", Texts::Normal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeTextFrame, guide_name, "guide-playing", Texts::Name)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeTextFrame, guide_all_texts, "guide-playing", Texts::All)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeTextFrame, now_playing_normal, "now-playing", Texts::Normal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeTextFrame, now_playing_all_texts, "now-playing", Texts::All)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeTextFrame, connecting_normal, "connecting", Texts::Normal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeTextFrame, connecting_name, "connecting", Texts::Name)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeTextFrame, update_dialog_normal, "update-available", Texts::Normal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeTextFrame, update_dialog_all_texts, "update-available", Texts::All)
    ->Unit(benchmark::kMillisecond);

// The guide the dialogs are drawn over, for their ratios.
void BM_StillGuideFrame(benchmark::State& state) {
    frame_loop(state, still_guide_scene());
}
BENCHMARK(BM_StillGuideFrame)->Unit(benchmark::kMicrosecond);

void BM_ExitDialogFrame(benchmark::State& state) {
    frame_loop(state, exit_scene());
}
BENCHMARK(BM_ExitDialogFrame)->Unit(benchmark::kMicrosecond);

void BM_UpdateDialogFrame(benchmark::State& state) {
    frame_loop(state, update_scene());
}
BENCHMARK(BM_UpdateDialogFrame)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's median so the ratio can be printed at the end.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median" ||
                (run.run_type == Run::RT_Iteration && !medians.count(run.run_name.function_name)))
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    std::map<std::string, double> medians;
};

int frames_only(int frames) {
    GuideScene& s = scene();
    Renderer renderer(kWidth, kHeight);
    render_frame(renderer, s.inputs);
    for (int i = 0; i < frames; ++i) {
        s.inputs.frame_counter++;
        render_frame(renderer, s.inputs);
    }
    std::printf("%d frames of %zu channels\n", frames, s.state.channels.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0)
        return frames_only(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double floor = reporter.medians["BM_Floor"];
    const double frame = reporter.medians["BM_GuideFrame"];
    if (floor > 0 && frame > 0)
        std::printf("guide frame / floor = %.2f (CPU medians %.1f us / %.1f us), %zu channels\n",
                    frame / floor, frame, floor, scene().state.channels.size());
    const double still = reporter.medians["BM_StillGuideFrame"];
    for (const char* dialog : {"BM_ExitDialogFrame", "BM_UpdateDialogFrame"})
        if (still > 0 && reporter.medians[dialog] > 0)
            std::printf("%s / guide under it = %.2f (%.1f us / %.1f us)\n", dialog,
                        reporter.medians[dialog] / still, reporter.medians[dialog], still);
    benchmark::Shutdown();
    return 0;
}
