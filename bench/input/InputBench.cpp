// Cost of the per-line and per-event work of the input readers.
#include "base/Text.h"
#include "input/CommandTable.h"
#include "input/EventMapper.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ParseCommandLine(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(vavu::parse_command_line("  vol_up \r"));
}
BENCHMARK(BM_ParseCommandLine);

// The line matches no command and is wrapped in multi-byte UTF-8 characters rather than ASCII
// spaces.
void BM_ParseUnknownNonAsciiLine(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(vavu::parse_command_line("\xC2\xA0Việt Nam – kênh\xE3\x80\x80"));
}
BENCHMARK(BM_ParseUnknownNonAsciiLine);

void BM_UppercaseKilobyteOfVietnamese(benchmark::State& state) {
    // The phrase is repeated until the text reaches at least 1024 bytes, so the text ends a little
    // over that; the bytes processed are counted from its real size.
    std::string text;
    while (text.size() < 1024)
        text += "Đài truyền hình Việt Nam ";
    for (auto _ : state)
        benchmark::DoNotOptimize(vavu::unicode_uppercase(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UppercaseKilobyteOfVietnamese);

void BM_LowercaseKilobyteOfGreek(benchmark::State& state) {
    // Capital sigma appears here both at the start and at the end of words.
    std::string text;
    while (text.size() < 1024)
        text += "ΟΔΟΣ ΣΟΦΙΑΣ ";
    for (auto _ : state)
        benchmark::DoNotOptimize(vavu::unicode_lowercase(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LowercaseKilobyteOfGreek);

void BM_MapHatEvent(benchmark::State& state) {
    auto [sender, receiver] = vavu::ActionQueue::create();
    vavu::EventMapper mapper(sender);
    std::int32_t value = 1;
    for (auto _ : state) {
        mapper.handle({3, 17, value});
        // Flipping the sign each iteration makes every event differ from the one before it.
        value = -value;
        // Taking at most one queued action per iteration keeps the queue from growing during the
        // run.
        if (receiver.try_receive())
            benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapHatEvent);

} // namespace
