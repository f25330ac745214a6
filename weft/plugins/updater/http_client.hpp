#pragma once

// One blocking HTTP GET over libcurl, as the updater makes them: certificate and host checks
// on, the proxy that libcurl reads from the environment, https only (http when allowed), and
// limits of its own so that a dead or trickling server cannot hold the caller for ever.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "weft/core/error.hpp"

namespace weft::plugins {

struct TransportOptions {
    bool allow_http = false;
    bool accept_invalid_certs = false;
    bool accept_invalid_hostnames = false;
    // PEM files trusted in place of the system's store (test builds).
    std::vector<std::string> trusted_certificate_files;
    std::chrono::milliseconds connect_timeout{std::chrono::seconds(30)};
    // The transfer is aborted once it has moved fewer than `low_speed_bytes` per second for
    // `low_speed_time`; a server that accepts and never answers hits this.
    long low_speed_bytes = 1;
    std::chrono::seconds low_speed_time{30};
};

struct HttpRequest {
    std::string url;
    // Whole header lines ("Accept: application/json").
    std::vector<std::string> headers;
    // A body larger than this fails the request.
    std::size_t max_body = 0;
    // The whole transfer's limit, so that a server trickling just above the low-speed limit
    // cannot hold the caller for days either; zero for none.
    std::chrono::milliseconds total_timeout{0};
    // Called for each chunk of a 2xx body, after `on_start` with the announced length.
    std::function<void(std::optional<std::uint64_t> content_length)> on_start;
    std::function<void(std::span<const std::uint8_t> chunk)> on_chunk;
};

struct HttpResponse {
    long status = 0;
    // The body of a 2xx answer; empty otherwise (it is not kept).
    std::vector<std::uint8_t> body;
};

// Fails on connection, TLS, transport and limit errors; any status is a response.
Result<HttpResponse> http_get(const TransportOptions& options, const HttpRequest& request);

}  // namespace weft::plugins
