// Catalog costs: parsing the embedded default against a bare RapidJSON pass
// over the same text, and the per-frame rebuild of the category list and the
// channel view, with heap allocations counted by a replaced operator new; and
// a 50 MB list with skipped values RapidJSON refuses, against one without.

#include "assets/Embedded.h"
#include "catalog/CatalogParser.h"
#include "catalog/ChannelView.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <rapidjson/reader.h>
#include <string>

namespace {

// Counts events and nothing else: the floor any SAX-based reader pays.
struct CountingHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CountingHandler> {
    long events = 0;
    bool Default() {
        ++events;
        return true;
    }
};

template <unsigned Flags> void bare_sax_pass(benchmark::State& state) {
    const auto text = vavu::embedded_channels_json();
    for (auto _ : state) {
        CountingHandler handler;
        rapidjson::StringStream stream(text.data());
        rapidjson::Reader reader;
        reader.Parse<Flags>(stream, handler);
        benchmark::DoNotOptimize(handler.events);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_BareSaxDefaultFlags(benchmark::State& state) {
    bare_sax_pass<rapidjson::kParseDefaultFlags>(state);
}
BENCHMARK(BM_BareSaxDefaultFlags)->Unit(benchmark::kMillisecond);

void BM_BareSaxIterativeRawNumbers(benchmark::State& state) {
    bare_sax_pass<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(state);
}
BENCHMARK(BM_BareSaxIterativeRawNumbers)->Unit(benchmark::kMillisecond);

void BM_ParseEmbeddedCatalog(benchmark::State& state) {
    const auto text = vavu::embedded_channels_json();
    for (auto _ : state) {
        auto catalog = vavu::parse_catalog(text);
        benchmark::DoNotOptimize(catalog);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseEmbeddedCatalog)->Unit(benchmark::kMillisecond);

// A channel list of about 50 MB whose last `hostile` channels carry an
// unknown key holding a number beyond the double range ("1e400") and one
// holding a lone surrogate escape: values that are only skipped. Their cost
// must not grow with their count.
std::string large_catalog(long hostile) {
    std::string text = R"({"version":"1","categories":[{"id":"news","name":"Tin"}],"channels":[)";
    constexpr size_t kTarget = 50u << 20;
    long plain = 0;
    for (long i = 0; text.size() < kTarget || i < plain + hostile; ++i) {
        if (text.size() < kTarget)
            plain = i + 1;
        if (i > 0)
            text += ',';
        text += R"({"id":"c)" + std::to_string(i) + R"(","name":"Kênh truyền hình số )" +
                std::to_string(i) +
                R"(","category":"news","streamUrl":"https://example.invalid/live/)" +
                std::to_string(i) + R"(.m3u8","description":"Kênh tin tức trực tuyến")";
        if (i >= plain)
            text += R"(,"x":1e400,"y":"\ud800")";
        text += '}';
    }
    return text + "]}";
}

void BM_ParseLargeCatalog(benchmark::State& state) {
    const std::string text = large_catalog(static_cast<long>(state.range(0)));
    bool ok = false;
    for (auto _ : state) {
        auto catalog = vavu::parse_catalog(text);
        ok = catalog.has_value();
        benchmark::DoNotOptimize(catalog);
    }
    state.counters["accepted"] = ok ? 1 : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLargeCatalog)->Arg(0)->Arg(16)->Arg(1000)->Unit(benchmark::kMillisecond);

// One main-loop rebuild of the category list and the view of category
// `state.range(0)` (0 = "all"; the last index is the favourites view).
void BM_RebuildViews(benchmark::State& state) {
    const auto catalog = vavu::parse_catalog(vavu::embedded_channels_json()).value();
    vavu::FavoritesSet favorites;
    for (size_t i = 0; i < catalog.channels.size(); i += 50)
        favorites.insert(catalog.channels[i].id);
    std::vector<const vavu::Category*> categories;
    std::vector<const vavu::Channel*> view;
    const auto index = static_cast<size_t>(state.range(0));
    vavu::build_category_list(catalog, favorites, categories);
    vavu::build_channel_view(catalog, categories, index, favorites, view);
    const auto before = vavu::bench::heap_allocations();
    for (auto _ : state) {
        vavu::build_category_list(catalog, favorites, categories);
        vavu::build_channel_view(catalog, categories, index, favorites, view);
        benchmark::DoNotOptimize(view.data());
    }
    state.counters["allocs_per_iter"] =
        static_cast<double>(vavu::bench::heap_allocations() - before) /
        static_cast<double>(state.iterations());
    state.counters["view_size"] = static_cast<double>(view.size());
}
BENCHMARK(BM_RebuildViews)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
