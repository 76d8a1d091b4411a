// Catalog costs: parsing the embedded default against a bare RapidJSON pass
// over the same text, and the per-frame rebuild of the category list and the
// channel view, with heap allocations counted by a replaced operator new.

#include "assets/Embedded.h"
#include "catalog/CatalogParser.h"
#include "catalog/ChannelView.h"

#include <atomic>
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <rapidjson/reader.h>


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
        static_cast<double>(vavu::bench::heap_allocations() - before) / static_cast<double>(state.iterations());
    state.counters["view_size"] = static_cast<double>(view.size());
}
BENCHMARK(BM_RebuildViews)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
