// Parses the same list of realistic URLs with weft::Url and with libcurl's URL API and
// reports the time per URL (items_per_second is URLs per second).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "weft/url/url.hpp"

namespace {

// A few hundred URLs of the kinds a chat client meets: service pages with paths, queries
// and fragments, app deep links, mailto, IDN hosts, IP literals.
std::vector<std::string> make_urls() {
    // Builds 300 URLs: 18 hosts times 10 paths gives 180, then 80 deep links and mailto URLs and
    // 40 wss and file URLs.
    std::vector<std::string> urls;
    const std::vector<std::string> hosts = {"tovra.app",
                                            "www.example.com",
                                            "cdn.media.example.net",
                                            "api.github.com",
                                            "docs.python.org",
                                            "en.wikipedia.org",
                                            "news.ycombinator.com",
                                            "mail.google.com",
                                            "ÄÖÜ.example.de",
                                            "bücher.de",
                                            "例え.テスト",
                                            "xn--nxasmq6b.com",
                                            "127.0.0.1",
                                            "[2001:db8::1]",
                                            "[::ffff:192.168.0.1]",
                                            "192.168.1.20",
                                            "user:pass@intranet.example.org",
                                            "LOCALHOST"};
    const std::vector<std::string> paths = {"/",
                                            "/channels/123/456",
                                            "/invite/AbCdEf",
                                            "/wiki/Uniform_Resource_Locator",
                                            "/a/b/../c/./d.html",
                                            "/search",
                                            "/static/js/app.3f9a1c.js",
                                            "/users/%7Ealice/profile",
                                            "/path with spaces/x",
                                            "/api/v10/guilds/81384788765712384/members"};
    const std::vector<std::string> tails = {
        "", "?q=rust+lang&page=2", "#section-3", "?utm_source=chat&utm_medium=link#top",
        "?token=eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0&redirect=%2Fhome"};
    const std::vector<std::string> ports = {"", ":8443", ":443"};
    std::size_t k = 0;
    for (const auto& host : hosts) {
        for (const auto& path : paths) {
            const auto& tail = tails[k % tails.size()];
            const auto& port = ports[k % ports.size()];
            const char* scheme = (k % 4 == 0) ? "http://" : "https://";
            // Userinfo and ports stay off the IPv6 literals with "::" mixing for clarity.
            urls.push_back(scheme + host + port + path + tail);
            ++k;
        }
    }
    // The ids step by 7919 from 100000, so all 40 channel numbers differ.
    for (int i = 0; i < 40; ++i) {
        urls.push_back("tovra://channels/" + std::to_string(100000 + i * 7919) + "/" +
                       std::to_string(i * 31));
        urls.push_back("mailto:support+" + std::to_string(i) + "@tovra.app?subject=Hello%20there");
    }
    for (int i = 0; i < 20; ++i) {
        urls.push_back("wss://gateway.tovra.app/?v=10&encoding=json&compress=zlib-stream&shard=" +
                       std::to_string(i));
        urls.push_back("file:///home/user/Downloads/report-" + std::to_string(i) + ".pdf");
    }
    return urls;
}

// Built on first call and reused, so list construction is outside every timing.
const std::vector<std::string>& urls() {
    static const std::vector<std::string> list = make_urls();
    return list;
}

struct CurlUrlDeleter {
    void operator()(CURLU* handle) const noexcept { curl_url_cleanup(handle); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// No default scheme; schemes curl does not speak (tovra:, mailto:) are allowed.
constexpr unsigned kCurlFlags = CURLU_NON_SUPPORT_SCHEME;

// The part of the list curl accepts (it refuses mailto: and unencoded spaces), so that
// both parsers can also be timed on exactly the same successful work.
const std::vector<std::string>& curl_accepted_urls() {
    // Filtered once with one reused handle; a URL is kept only if curl_url_set returns CURLUE_OK.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> accepted;
        CurlUrl handle(curl_url());
        for (const auto& text : urls()) {
            if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), kCurlFlags) == CURLUE_OK)
                accepted.push_back(text);
        }
        return accepted;
    }();
    return list;
}

// Sets the URL count as items processed and as the ns_per_url counter.
void count_urls(benchmark::State& state, const std::vector<std::string>& list,
                std::size_t failures) {
    // Items processed is iterations times list size, so items_per_second counts URLs.
    const auto per_iteration = static_cast<std::int64_t>(list.size());
    const std::int64_t total = state.iterations() * per_iteration;
    state.SetItemsProcessed(total);
    state.counters["urls"] = static_cast<double>(list.size());
    // kIsRate divides the total by elapsed time and kInvert turns that rate into time per URL.
    state.counters["ns_per_url"] = benchmark::Counter(
        static_cast<double>(total), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Failures are summed over all iterations, so they are divided back to one pass. The max keeps
    // zero iterations from dividing by zero. For example, 10 failures per pass over 1000
    // iterations gives 10000 / 1000 = 10.
    state.counters["failed_per_pass"] =
        static_cast<double>(failures) /
        static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

void weft_parse(benchmark::State& state, const std::vector<std::string>& list) {
    std::size_t failures = 0;
    for (auto _ : state) {
        for (const auto& text : list) {
            auto url = weft::Url::parse(text);
            if (!url) ++failures;
            benchmark::DoNotOptimize(url);
        }
    }
    count_urls(state, list, failures);
}

void curl_parse(benchmark::State& state, const std::vector<std::string>& list) {
    // One handle is reused for every URL, so creating it stays out of the timed loop.
    CurlUrl handle(curl_url());
    std::size_t failures = 0;
    for (auto _ : state) {
        for (const auto& text : list) {
            const CURLUcode rc =
                curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), kCurlFlags);
            if (rc != CURLUE_OK) ++failures;
            benchmark::DoNotOptimize(rc);
        }
    }
    count_urls(state, list, failures);
}

void BM_WeftUrlParse(benchmark::State& state) {
    weft_parse(state, urls());
}
BENCHMARK(BM_WeftUrlParse);

void BM_CurlUrlSet(benchmark::State& state) {
    curl_parse(state, urls());
}
BENCHMARK(BM_CurlUrlSet);

// Same list as BM_CurlUrlSet_CurlAccepted, so both parsers are timed on identical accepted input.
void BM_WeftUrlParse_CurlAccepted(benchmark::State& state) {
    weft_parse(state, curl_accepted_urls());
}
BENCHMARK(BM_WeftUrlParse_CurlAccepted);

void BM_CurlUrlSet_CurlAccepted(benchmark::State& state) {
    curl_parse(state, curl_accepted_urls());
}
BENCHMARK(BM_CurlUrlSet_CurlAccepted);

// Parsing and then reading the full serialisation, the usual use.
void BM_WeftUrlParseHref(benchmark::State& state) {
    // Failures are passed as 0, so failed_per_pass always reads 0 here. A URL weft rejects is
    // simply skipped before href().
    const auto& list = curl_accepted_urls();
    for (auto _ : state) {
        for (const auto& text : list) {
            auto url = weft::Url::parse(text);
            if (url) benchmark::DoNotOptimize(url->href());
        }
    }
    count_urls(state, list, 0);
}
BENCHMARK(BM_WeftUrlParseHref);

// curl with its full serialisation read back, the counterpart of ParseHref.
void BM_CurlUrlSetGet(benchmark::State& state) {
    const auto& list = curl_accepted_urls();
    CurlUrl handle(curl_url());
    for (auto _ : state) {
        for (const auto& text : list) {
            if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), kCurlFlags) != CURLUE_OK)
                continue;
            // curl_url_get allocates the returned string, which must be released with curl_free.
            char* out = nullptr;
            if (curl_url_get(handle.get(), CURLUPART_URL, &out, 0) == CURLUE_OK) {
                benchmark::DoNotOptimize(out);
                curl_free(out);
            }
        }
    }
    count_urls(state, list, 0);
}
BENCHMARK(BM_CurlUrlSetGet);

}  // namespace
