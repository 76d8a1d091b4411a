#pragma once

#include "CatalogPrune.h"
#include "StreamProbe.h"
#include "catalog/ChannelCatalog.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vavu {

// One channel's verdicts; the fallback only when it is a different URL.
struct ChannelResult {
    UrlVerdict stream;
    std::optional<UrlVerdict> fallback;
    bool alive = false;
};

std::vector<ChannelResult>
channel_results(const ChannelCatalog& catalog,
                const std::function<UrlVerdict(const std::string&)>& verdict_of);

// Keep a channel whose streamUrl works, promote one that works only through
// its fallbackUrl, drop the rest.
std::vector<ChannelFate> channel_fates(const std::vector<ChannelResult>& results);

// "403" and "451" usually mean the server refuses the prober's country.
std::string describe_outcome(const UrlVerdict& verdict);

// The text for the terminal: a header line, alive and dead counts per
// category in list order (then categories the list does not name), and the
// dead channels with what happened to each URL.
std::string probe_report(const std::string& list_name, const ChannelCatalog& catalog,
                         const std::vector<ChannelResult>& results, size_t url_count,
                         double seconds);

// Every channel with every URL's outcome, detail and time to the first
// segment byte, as JSON.
std::string probe_json(const ChannelCatalog& catalog, const std::vector<ChannelResult>& results);

} // namespace vavu
