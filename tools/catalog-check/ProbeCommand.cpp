/*
 * Implements the probe verb. It parses the arguments into a ProbeRequest, reads and parses the
 * catalog, and probes each distinct URL once with progress shown on stderr. It then maps the
 * verdicts back to channels and prints the text report to stdout. The optional --json and --prune
 * files are written after that; the pruned list is an edit of the original text. The exit status
 * is 2 for bad usage, unreadable input or a failed write, 1 when any channel is not alive, and 0
 * otherwise.
 */
#include "CatalogPrune.h"
#include "Commands.h"
#include "ProbeReport.h"
#include "StreamProbe.h"
#include "base/AtomicFile.h"
#include "base/TextFile.h"
#include "catalog/CatalogParser.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

namespace vavu {
namespace {

struct ProbeRequest {
    std::string list;
    std::string json_output;
    std::string prune_output;
    ProbeOptions options;
};

// Larger counts or time-outs mean nothing and would overflow the conversions.
constexpr double max_number = 1e6;

// A count (at least 1) or, when `seconds`, a positive number of seconds.
Result<double> number(std::string_view option, const std::string& value, bool seconds) {
    // from_chars must consume the whole value. Counts must be whole and at least 1, seconds must
    // be above 0, and both are capped at 1e6. NaN fails every comparison and infinity exceeds the
    // cap, so neither passes. For example, "2.5" is accepted by --timeout but not by --per-host.
    double parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    const bool fits = parsed <= max_number &&
                      (seconds ? parsed > 0 : parsed >= 1 && parsed == std::floor(parsed));
    if (error != std::errc() || end != value.data() + value.size() || !fits)
        return failure(std::string(option) + " wants " +
                       (seconds ? "a positive number of seconds" : "a whole number of at least 1") +
                       ", got \"" + value + "\"");
    return parsed;
}

Result<ProbeRequest> parse_arguments(std::span<char*> arguments) {
    ProbeRequest request;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!argument.starts_with("-")) {
            if (!request.list.empty())
                return failure("probe takes one FILE");
            request.list = argument;
            continue;
        }
        if (i + 1 >= arguments.size())
            return failure(std::string(argument) + " needs a value");
        const std::string value = arguments[++i];
        // Starts as a success so the options that take no number pass the check after the chain. A
        // failed parse stores 0 first, but the error is returned before the request is used.
        Result<double> parsed = 0.0;
        if (argument == "--json") {
            request.json_output = value;
        } else if (argument == "--prune") {
            request.prune_output = value;
        } else if (argument == "--ca-file") {
            request.options.ca_file = value;
        } else if (argument == "--per-host") {
            parsed = number(argument, value, false);
            request.options.per_host = int(parsed.value_or(0));
        } else if (argument == "--total") {
            parsed = number(argument, value, false);
            request.options.total = int(parsed.value_or(0));
        } else if (argument == "--connect-timeout") {
            parsed = number(argument, value, true);
            // Seconds become milliseconds: --timeout 2.5 gives 2500.
            request.options.connect_timeout_ms = long(parsed.value_or(0) * 1000);
        } else if (argument == "--timeout") {
            parsed = number(argument, value, true);
            request.options.timeout_ms = long(parsed.value_or(0) * 1000);
        } else {
            return failure("unknown option " + std::string(argument));
        }
        if (!parsed)
            return failure(parsed.error());
    }
    if (request.list.empty())
        return failure("probe needs a FILE");
    return request;
}

// A bar on a terminal, a line every tenth of the way otherwise.
class Progress {
  public:
    Progress() : m_terminal(::isatty(STDERR_FILENO) == 1) {}

    void operator()(size_t done, size_t total) {
        const auto now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        // The rate is URLs done per second since construction, and the time left is the remaining
        // count divided by that rate. Both are 0 until any time has passed.
        const double rate = seconds > 0 ? double(done) / seconds : 0;
        const double left = rate > 0 ? double(total - done) / rate : 0;
        // On a terminal the bar is redrawn in place. Off a terminal, a line is printed when done
        // crosses into a new tenth: with 200 URLs, done 20 gives 1 against 0 for done 19, so it
        // prints.
        if (m_terminal) {
            // Redraws at most every 100 ms, but the final call always draws so the bar ends full.
            if (done < total && now - m_drawn < std::chrono::milliseconds(100))
                return;
            m_drawn = now;
            // For example, 50 of 200 fills 50*30/200 = 7 of the 30 cells.
            const size_t filled = total ? done * bar_width / total : bar_width;
            std::fprintf(stderr, "\r[%s%s] %zu/%zu URLs  %.0f/s  %.0f s left ",
                         std::string(filled, '#').c_str(),
                         std::string(bar_width - filled, '.').c_str(), done, total, rate, left);
            if (done == total)
                std::fputc('\n', stderr);
        } else if (done == total || done * 10 / total != (done - 1) * 10 / total) {
            std::fprintf(stderr, "probe: %zu/%zu URLs, %.0f/s, about %.0f s left\n", done, total,
                         rate, left);
        }
    }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t bar_width = 30;
    bool m_terminal;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_drawn{};
};

int write_output(const std::string& path, const std::string& bytes) {
    if (auto written = write_file_atomically(path, bytes); !written) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), written.error().c_str());
        return 2;
    }
    return 0;
}

} // namespace

int run_probe(std::span<char*> arguments) {
    auto request = parse_arguments(arguments);
    if (!request)
        return usage_error(request.error());
    auto text = read_text_file(request->list);
    if (!text) {
        std::printf("%s: %s\n", request->list.c_str(), text.error().c_str());
        return 2;
    }
    auto catalog = parse_catalog(*text);
    if (!catalog) {
        std::printf("%s: %s\n", request->list.c_str(), catalog.error().c_str());
        return 2;
    }

    // Each distinct URL once: most lists repeat streamUrl as fallbackUrl.
    std::vector<std::string> urls;
    // url_index maps each URL to its position in urls, and that position is how its verdict is
    // found below. Empty URLs are skipped.
    std::unordered_map<std::string, size_t> url_index;
    for (const auto& channel : catalog->channels) {
        for (const auto* url : {&channel.stream_url, &channel.fallback_url}) {
            if (!url->empty() && url_index.emplace(*url, urls.size()).second)
                urls.push_back(*url);
        }
    }
    const auto started = std::chrono::steady_clock::now();
    Progress progress;
    // std::ref passes this Progress object itself, so its timers carry over from call to call.
    const auto verdicts = probe_urls(urls, request->options, std::ref(progress));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const auto results = channel_results(
        *catalog, [&](const std::string& url) { return verdicts[url_index.at(url)]; });
    std::fputs(probe_report(request->list, *catalog, results, urls.size(), seconds).c_str(),
               stdout);
    // Flushed so the report is out before any error that a later write prints to stderr.
    std::fflush(stdout);
    if (!request->json_output.empty()) {
        if (int status = write_output(request->json_output, probe_json(*catalog, results)))
            return status;
    }
    if (!request->prune_output.empty()) {
        // Prunes the original text rather than the parsed catalog, so everything else in the file
        // stays as written.
        auto pruned = prune_catalog_text(*text, channel_fates(results));
        if (!pruned) {
            std::fprintf(stderr, "%s: %s\n", request->list.c_str(), pruned.error().c_str());
            return 2;
        }
        if (int status = write_output(request->prune_output, *pruned))
            return status;
    }
    // Reached only when every requested file was written; returns 1 if any channel's result is not
    // alive.
    return std::ranges::all_of(results, [](const ChannelResult& r) { return r.alive; }) ? 0 : 1;
}

} // namespace vavu
