// Playback timings. Runs only inside the test sandbox (private /tmp and PID
// namespace), because stop_playback runs `killall -9` on stream programs:
//   tests/support/sandbox.sh <build>/bench/player/player_bench
#include "player/Player.h"
#include "player/ProcessTarget.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vavu {
namespace {

std::string engine_script() {
    std::string path = "/tmp/bench_play_stream.sh";
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs("exec sleep 30\n", file);
    std::fclose(file);
    return path;
}

PlayerConfig bench_config() {
    PlayerConfig config;
    config.engine_candidates = {engine_script()};
    config.desktop = DesktopBackends::Disabled;
    return config;
}

// Time from start_stream (with nothing playing before) until the launcher has
// spawned the engine and written the session file.
void BM_StartUntilEngineSpawned(benchmark::State& state) {
    Player player(bench_config());
    for (auto _ : state) {
        state.PauseTiming();
        player.stop_playback();
        state.ResumeTiming();
        player.start_stream("VTV1", "http://127.0.0.1:1/a.m3u8", "", "1");
        while (!path_exists(kSessionPath))
            ;
    }
    player.stop_playback();
}
BENCHMARK(BM_StartUntilEngineSpawned)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

void BM_StopWithNothingPlaying(benchmark::State& state) {
    Player player(bench_config());
    for (auto _ : state)
        player.stop_playback();
}
BENCHMARK(BM_StopWithNothingPlaying)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

// A running engine plus its PID file: both kill delays apply.
void BM_StopRunningEngine(benchmark::State& state) {
    Player player(bench_config());
    for (auto _ : state) {
        state.PauseTiming();
        player.start_stream("VTV1", "http://127.0.0.1:1/a.m3u8", "", "1");
        while (!path_exists(kSessionPath))
            ;
        FILE* file = std::fopen(kEnginePidPath, "w");
        std::fputs("999999\n", file);
        std::fclose(file);
        state.ResumeTiming();
        player.stop_playback();
    }
}
BENCHMARK(BM_StopRunningEngine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

} // namespace
} // namespace vavu

int main(int argc, char** argv) {
    if (!std::getenv("VAVU_IN_SANDBOX")) {
        std::fprintf(stderr, "run inside tests/support/sandbox.sh: stopping playback kills stream "
                             "programs by name\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
