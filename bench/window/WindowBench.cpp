// One frame presented in the desktop window: texture upload, scaling and
// the window system's copy. Counted in steady state: operator new calls (the
// program's own C++ allocations) and every malloc-family call of the process
// (SDL, Xlib, xcb and the GL driver included).
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/release/bench/window/window_bench
// SDL_RENDER_DRIVER=software selects SDL's software renderer.
#include "support/AllocationCounter.h"
#include "window/DesktopWindow.h"

#include <benchmark/benchmark.h>

std::uint64_t malloc_calls();

namespace {

// One window for the whole run: the benchmark function is entered once per
// repetition, and a window per entry would measure the window system's
// start-up instead.
vavu::DesktopWindow* shared_window() {
    static auto queue = vavu::ActionQueue::create();
    static std::unique_ptr<vavu::DesktopWindow> window =
        vavu::desktop_display_available() ? vavu::open_desktop_window({1280, 720}, queue.first)
                                          : nullptr;
    return window.get();
}

void BM_PresentFrame(benchmark::State& state) {
    vavu::DesktopWindow* window = shared_window();
    if (!window) {
        state.SkipWithError("needs a display: run under xvfb-run or on a desktop");
        return;
    }
    // A real guide-like frame changes every time: a moving band.
    vavu::Bitmap frame(1280, 720, 0xFF0F0F0F);
    for (int warm_up = 0; warm_up < 10; ++warm_up)
        window->present(frame);
    std::uint64_t frames = 0;
    std::uint64_t mallocs_before = malloc_calls();
    std::uint64_t news_before = vavu::bench::heap_allocations();
    for (auto _ : state) {
        std::uint32_t row = std::uint32_t(frames++ % 720);
        std::fill_n(frame.row(row), 1280, 0xFF2040FF);
        window->present(frame);
    }
    state.counters["news_per_frame"] =
        double(vavu::bench::heap_allocations() - news_before) / double(frames);
    state.counters["mallocs_per_frame"] = double(malloc_calls() - mallocs_before) / double(frames);
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
