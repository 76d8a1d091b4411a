/*
 * Probes many HLS URLs concurrently with libcurl's multi interface, following each one from its
 * playlist through master playlists to the first bytes of a segment. Each URL is a Job that moves
 * through steps. queue puts a step in its host's waiting deque, and fill starts steps while the
 * total and per-host limits allow. start builds an easy handle, and on_data collects the playlist
 * or stops at the first segment byte. finished then either concludes the job or calls next_step,
 * which parses the body and queues the next URL. One timeout budget, counted from the job's first
 * start, covers all its steps, and run loops until every job has a verdict.
 */
#include "StreamProbe.h"

#include "HlsPlaylist.h"

#include <chrono>
#include <curl/curl.h>
#include <deque>
#include <map>
#include <optional>

namespace vavu {
namespace {

using Clock = std::chrono::steady_clock;

// Master playlists followed before giving up on a list of lists.
constexpr int max_master_depth = 3;
// Redirects followed per request; one more ends the step with "redirect-loop".
constexpr long max_redirects = 10;
constexpr const char* user_agent = "va-vu-catalog-probe";

// State of one URL across its steps, indexed like the input URLs and the verdicts.
struct Job {
    std::string url; // the current step's
    std::string host;
    int depth = 0;
    bool segment = false;
    // Set at the first step only; both the timeout budget and first_byte_ms count from it.
    std::optional<Clock::time_point> started;
    std::string body;
    // Lets finished tell a write stop the callback chose apart from a real write failure.
    bool stopped_reading = false; // we ended the transfer on purpose
    double first_byte_ms = -1;
    size_t playlist_limit = 0;
    // libcurl writes its message for a failed transfer here, and it becomes the verdict's detail.
    char error[CURL_ERROR_SIZE] = {};
};

// The string libcurl returns must be released with curl_free, so it is copied into a std::string
// first.
std::optional<std::string> url_part(CURLU* handle, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, 0) != CURLUE_OK)
        return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

// `reference` resolved against `base`, as a player resolves playlist URIs.
std::optional<std::string> resolve(const std::string& base, const std::string& reference) {
    CURLU* handle = curl_url();
    std::optional<std::string> out;
    if (curl_url_set(handle, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(handle, CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK)
        out = url_part(handle, CURLUPART_URL);
    curl_url_cleanup(handle);
    return out;
}

// The host name keys both the waiting deques and the per-host counts, so a URL without one is
// concluded instead of queued.
std::optional<std::string> host_of(const std::string& url) {
    CURLU* handle = curl_url();
    std::optional<std::string> out;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
        out = url_part(handle, CURLUPART_HOST);
    curl_url_cleanup(handle);
    return out;
}

// Maps transport failures to short names; any code not listed becomes "error", with libcurl's
// message as the detail.
std::string transport_outcome(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return "timeout";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "dns";
    case CURLE_COULDNT_CONNECT:
        return "refused";
    case CURLE_TOO_MANY_REDIRECTS:
        return "redirect-loop";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
        return "tls";
    default:
        return "error";
    }
}

class Prober {
  public:
    // Every job is queued here, and one whose URL has no host is concluded at once, so progress
    // can fire before run.
    Prober(const std::vector<std::string>& urls, const ProbeOptions& options,
           const std::function<void(size_t, size_t)>& progress)
        : m_options(options), m_progress(progress), m_jobs(urls.size()), m_verdicts(urls.size()) {
        // Multiplexing lets several transfers to one host share an HTTP/2 connection; the
        // connection cap per host matches per_host.
        m_multi = curl_multi_init();
        curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
        curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(options.per_host));
        for (size_t i = 0; i < urls.size(); ++i) {
            m_jobs[i].url = urls[i];
            m_jobs[i].playlist_limit = options.playlist_limit;
            queue(i);
        }
    }
    ~Prober() { curl_multi_cleanup(m_multi); }
    Prober(const Prober&) = delete;
    Prober& operator=(const Prober&) = delete;

    std::vector<UrlVerdict> run() {
        fill();
        // An empty URL list skips the loop and returns no verdicts.
        while (m_done < m_jobs.size()) {
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            // Only completed transfers are handled. finished may queue the job's next step, and
            // the following fill starts it.
            while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    finished(message->easy_handle, message->data.result);
            }
            fill();
            // Waits up to 100 ms for socket activity before driving the transfers again.
            if (m_done < m_jobs.size())
                curl_multi_poll(m_multi, nullptr, 0, 100, nullptr);
        }
        // The verdicts are moved out, so one run yields them once.
        return std::move(m_verdicts);
    }

  private:
    void queue(size_t index) {
        Job& job = m_jobs[index];
        auto host = host_of(job.url);
        if (!host)
            return conclude(index, "error", "not a URL: " + job.url);
        job.host = *host;
        // A URL already under way goes first, so that its later steps do not
        // wait behind URLs not yet started while its own time-out runs.
        if (job.started)
            m_waiting[job.host].push_front(index);
        else
            m_waiting[job.host].push_back(index);
    }

    // Starts waiting steps while the limits allow, host by host.
    void fill() {
        for (auto it = m_waiting.begin(); it != m_waiting.end() && m_active < m_options.total;) {
            auto& waiting = it->second;
            while (!waiting.empty() && m_active < m_options.total &&
                   m_per_host[it->first] < m_options.per_host) {
                const size_t index = waiting.front();
                waiting.pop_front();
                start(index);
            }
            // A host with nothing waiting is erased. Hosts are visited in map order, so once total
            // is reached the later hosts wait for the next fill.
            it = waiting.empty() ? m_waiting.erase(it) : std::next(it);
        }
    }

    void start(size_t index) {
        Job& job = m_jobs[index];
        const auto now = Clock::now();
        if (!job.started)
            job.started = now;
        // Budget left for this step. Example: a timeout of 15000 with 9000 ms spent on playlists
        // leaves 6000, and the connect limit becomes min(5000, 6000) = 5000.
        const long remaining =
            m_options.timeout_ms -
            long(std::chrono::duration_cast<std::chrono::milliseconds>(now - *job.started).count());
        // A step whose budget has run out concludes as "timeout" or "segment-timeout" without
        // sending a request.
        if (remaining <= 0)
            return conclude(index, step_outcome(job, "timeout"), "");
        // Resets the body and stop flag so the previous step's playlist does not mix into this
        // one.
        job.body.clear();
        job.stopped_reading = false;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Prober::on_data);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job.error);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, max_redirects);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         std::min(m_options.connect_timeout_ms, remaining));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, remaining);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
        curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
        // An empty string asks libcurl to offer every encoding it supports and decode the reply,
        // so on_data sees decoded bytes.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, user_agent);
        if (!m_options.ca_file.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, m_options.ca_file.c_str());
        // Lets finished find the job from the easy handle.
        m_current[easy] = index;
        curl_multi_add_handle(m_multi, easy);
        ++m_active;
        ++m_per_host[job.host];
    }

    // libcurl passes an element size of 1, so the third argument is the byte count. Returning
    // fewer bytes than given aborts the transfer with CURLE_WRITE_ERROR, and stopped_reading marks
    // that abort as intended.
    static size_t on_data(char* data, size_t, size_t size, void* user) {
        Job& job = *static_cast<Job*>(user);
        if (job.segment) {
            // An empty chunk does not count as a first byte.
            if (size > 0 && job.first_byte_ms < 0)
                job.first_byte_ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - *job.started).count();
            job.stopped_reading = true;
            return 0; // the first bytes are all the engine needs to start
        }
        // Playlists are capped at playlist_limit bytes. Example: with a limit of 1048576, a body
        // of 1048000 and a 1000-byte chunk, room is 576, 576 bytes are kept and the transfer
        // stops. The truncated body is still parsed.
        const size_t room = job.playlist_limit - job.body.size();
        job.body.append(data, std::min(size, room));
        if (size >= room) {
            job.stopped_reading = true;
            return 0;
        }
        return size;
    }

    void finished(CURL* easy, CURLcode code) {
        const size_t index = m_current.at(easy);
        m_current.erase(easy);
        Job& job = m_jobs[index];
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        char* effective = nullptr;
        // The URL after redirects. It is copied into base before cleanup because libcurl owns the
        // string, and it is later used to resolve relative playlist URIs.
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        const std::string base = effective ? effective : job.url;
        curl_multi_remove_handle(m_multi, easy);
        curl_easy_cleanup(easy);
        --m_active;
        --m_per_host[job.host];

        // A write error that the callback caused on purpose still counts as a completed transfer.
        const bool transferred =
            code == CURLE_OK || (code == CURLE_WRITE_ERROR && job.stopped_reading);
        if (!transferred)
            return conclude(index, step_outcome(job, transport_outcome(code)), job.error);
        // HTTP errors become "http-<code>" on playlist steps and "segment-<code>" on the segment
        // step; neither is retried.
        if (status >= 400)
            return conclude(index,
                            job.segment ? "segment-" + std::to_string(status)
                                        : "http-" + std::to_string(status),
                            "");
        // The segment is the last step, and it is ok once any byte has arrived.
        if (job.segment)
            return job.first_byte_ms >= 0 ? conclude(index, "ok", "")
                                          : conclude(index, "segment-empty", "");
        next_step(index, base);
    }

    void next_step(size_t index, const std::string& base) {
        Job& job = m_jobs[index];
        const HlsLook look = look_at_playlist(job.body);
        if (look.kind == HlsLook::Kind::NotHls)
            return conclude(index, "not-hls", "");
        if (look.next_uri.empty())
            return conclude(index, "empty", "");
        // Depth counts master playlists only, so the fourth master in a chain ends the job as
        // not-hls.
        if (look.kind == HlsLook::Kind::Master && ++job.depth > max_master_depth)
            return conclude(index, "not-hls", "master playlists nested too deep");
        auto next = resolve(base, look.next_uri);
        if (!next)
            return conclude(index, "not-hls", "unusable URI \"" + look.next_uri + "\"");
        // A media playlist's next URI is a segment, so the next step reads only its first bytes.
        job.segment = look.kind == HlsLook::Kind::Media;
        job.url = *next;
        // Goes to the front of its host's waiting deque, since started is already set.
        queue(index);
    }

    static std::string step_outcome(const Job& job, const std::string& outcome) {
        return job.segment ? "segment-" + outcome : outcome;
    }

    // Stores the verdict together with first_byte_ms, frees the body, counts the job done and
    // reports progress.
    void conclude(size_t index, std::string outcome, std::string detail) {
        Job& job = m_jobs[index];
        m_verdicts[index] = {std::move(outcome), std::move(detail), job.first_byte_ms};
        // Assigning a fresh string releases the capacity that clear would keep, which can be up to
        // playlist_limit per job.
        job.body = std::string();
        ++m_done;
        if (m_progress)
            m_progress(m_done, m_jobs.size());
    }

    // These are references, so the options and the progress function must outlive the Prober.
    const ProbeOptions& m_options;
    const std::function<void(size_t, size_t)>& m_progress;
    CURLM* m_multi = nullptr;
    std::vector<Job> m_jobs;
    std::vector<UrlVerdict> m_verdicts;
    // Maps each host name to the job indices waiting for a slot.
    std::map<std::string, std::deque<size_t>> m_waiting;
    std::map<std::string, int> m_per_host;
    std::map<CURL*, size_t> m_current;
    // Transfers running now, compared against options.total.
    int m_active = 0;
    size_t m_done = 0;
};

} // namespace

std::vector<UrlVerdict> probe_urls(const std::vector<std::string>& urls,
                                   const ProbeOptions& options,
                                   const std::function<void(size_t, size_t)>& progress) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The Prober is a temporary destroyed at the end of this statement, so its multi handle is
    // cleaned up before curl_global_cleanup.
    std::vector<UrlVerdict> verdicts = Prober(urls, options, progress).run();
    curl_global_cleanup();
    return verdicts;
}

} // namespace vavu
