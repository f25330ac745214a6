/*
 * Performs one blocking GET with a fresh libcurl easy handle per call. http_get configures the
 * handle, and during curl_easy_perform libcurl feeds the body to on_write, which records
 * everything in a Transfer on http_get's stack: the status decision taken at the first chunk, the
 * growing body and flags for the ways a transfer can be cut off. After the transfer, http_get
 * reads those flags to choose the error message. The handle and the header list are freed by
 * unique_ptr deleters on every return path.
 */
#include "weft/plugins/updater/http_client.hpp"

#include <curl/curl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ios>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>

namespace weft::plugins {

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const noexcept { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// Runs libcurl's global setup once per process, even with several threads calling at once; a
// failed setup is remembered, so every later call fails without retrying.
bool global_init() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

// The pointers here refer to http_get's locals and are valid only while curl_easy_perform runs.
struct Transfer {
    CURL* easy = nullptr;
    const HttpRequest* request = nullptr;
    HttpResponse response;
    bool started = false;
    bool successful = false;
    bool too_large = false;
    bool failed_in_callback = false;
};

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

std::size_t write_chunk(Transfer& transfer, char* data, std::size_t size, std::size_t count) {
    const std::size_t length = size * count;
    // The first chunk decides for the whole body: the status is read once, and a non-2xx answer is
    // then swallowed chunk by chunk without callbacks.
    if (!transfer.started) {
        transfer.started = true;
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        transfer.successful = is_success(status);
        if (transfer.successful && transfer.request->on_start) {
            curl_off_t announced = -1;
            curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            transfer.request->on_start(
                announced >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(announced))
                               : std::nullopt);
        }
    }
    if (!transfer.successful) {
        return length;
    }
    auto& body = transfer.response.body;
    // The subtraction cannot wrap because the body never grows past max_body. With max_body 100, a
    // 90-byte body and a 20-byte chunk, 20 exceeds 10, so the chunk is refused, and the short
    // count makes libcurl abort.
    if (length > transfer.request->max_body - body.size()) {
        transfer.too_large = true;
        return 0;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    body.insert(body.end(), bytes, bytes + length);
    if (transfer.request->on_chunk) {
        transfer.request->on_chunk(std::span<const std::uint8_t>(bytes, length));
    }
    return length;
}

// Nothing may unwind through libcurl's C frames: a failure in here (memory for the body, a
// progress callback) ends the transfer instead.
std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    try {
        return write_chunk(transfer, data, size, count);
    } catch (...) {
        transfer.failed_in_callback = true;
        return 0;
    }
}

template <typename T>
bool set(CURL* easy, CURLoption option, T value) {
    return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

}  // namespace

Result<HttpResponse> http_get(const TransportOptions& options, const HttpRequest& request) {
    if (!global_init()) {
        return fail("the HTTP client could not be initialised");
    }
    const EasyHandle easy(curl_easy_init());
    if (!easy) {
        return fail("the HTTP client could not be initialised");
    }
    HeaderList headers;
    for (const auto& line : request.headers) {
        // On failure the old list is untouched and still owned by headers, which frees it on
        // return.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) {
            return fail("out of memory for the request headers");
        }
        // The list grew in place: the handle keeps owning it, now through its new head.
        (void)headers.release();  // NOLINT(bugprone-unused-return-value)
        headers.reset(grown);
    }
    Transfer transfer;
    transfer.easy = easy.get();
    transfer.request = &request;
    std::array<char, CURL_ERROR_SIZE> error_text{};
    // The same list governs redirects, so a redirect cannot move an https request onto plain http.
    const char* protocols = options.allow_http ? "http,https" : "https";
    CURL* handle = easy.get();
    // The chain stops at the first option libcurl rejects. MAXFILESIZE lets libcurl refuse a
    // response whose announced length already exceeds max_body. NOSIGNAL keeps libcurl's timeouts
    // from relying on signals.
    const bool configured =
        set(handle, CURLOPT_URL, request.url.c_str()) && set(handle, CURLOPT_HTTPGET, 1L) &&
        set(handle, CURLOPT_PROTOCOLS_STR, protocols) &&
        set(handle, CURLOPT_REDIR_PROTOCOLS_STR, protocols) &&
        set(handle, CURLOPT_FOLLOWLOCATION, 1L) && set(handle, CURLOPT_MAXREDIRS, 5L) &&
        set(handle, CURLOPT_NOSIGNAL, 1L) && set(handle, CURLOPT_ERRORBUFFER, error_text.data()) &&
        set(handle, CURLOPT_HTTPHEADER, headers.get()) &&
        set(handle, CURLOPT_SSL_VERIFYPEER, options.accept_invalid_certs ? 0L : 1L) &&
        set(handle, CURLOPT_SSL_VERIFYHOST, options.accept_invalid_hostnames ? 0L : 2L) &&
        set(handle, CURLOPT_CONNECTTIMEOUT_MS,
            static_cast<long>(options.connect_timeout.count())) &&
        set(handle, CURLOPT_LOW_SPEED_LIMIT, options.low_speed_bytes) &&
        set(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.low_speed_time.count())) &&
        set(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count())) &&
        set(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body)) &&
        set(handle, CURLOPT_WRITEFUNCTION, &on_write) && set(handle, CURLOPT_WRITEDATA, &transfer);
    if (!configured) {
        return fail("the HTTP client could not be configured");
    }
    // The trusted files replace the system's store; all of them together, as one bundle.
    std::string bundle;
    for (const auto& file : options.trusted_certificate_files) {
        const std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) {
            return fail("cannot read the trusted certificate file " + file);
        }
        bundle += text.str();
        // Keeps the last line of one file from running into the first line of the next.
        bundle += '\n';
    }
    // With NOCOPY libcurl reads the string in place, so bundle must stay unchanged until
    // curl_easy_perform returns; as a local declared before the call, it does.
    curl_blob blob{.data = bundle.data(), .len = bundle.size(), .flags = CURL_BLOB_NOCOPY};
    if (!bundle.empty() && !set(handle, CURLOPT_CAINFO_BLOB, &blob)) {
        return fail("the HTTP client could not be configured");
    }
    const CURLcode code = curl_easy_perform(handle);
    // Checked before the result code, because a refused chunk or a callback failure reaches
    // libcurl only as a generic write error.
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        return fail("the response from " + request.url + " is larger than " +
                    std::to_string(request.max_body) + " bytes");
    }
    if (transfer.failed_in_callback) {
        return fail("the response from " + request.url + " could not be taken in");
    }
    if (code != CURLE_OK) {
        return fail(
            "request to " + request.url + " failed: " +
            (error_text[0] != '\0' ? std::string(error_text.data()) : curl_easy_strerror(code)));
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    if (!is_success(transfer.response.status)) {
        transfer.response.body.clear();
    } else if (!transfer.started && request.on_start) {
        // An empty body: no write ever came.
        request.on_start(std::uint64_t{0});
    }
    return std::move(transfer.response);
}

}  // namespace weft::plugins
