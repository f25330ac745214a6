/*
 * Three steps on one package. verify_package decodes the configured key and the update's signature
 * and checks the bytes against them. download_package fetches over the updater's transport with a
 * size and time limit, passes chunk sizes to the page's events, and verifies before returning.
 * install_package verifies again, checks the executable format, and writes the bytes over the
 * chosen target.
 */
#include "weft/plugins/updater/update_package.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "weft/core/error.hpp"
#include "weft/minisign/minisign.hpp"
#include "weft/plugins/updater/executable_format.hpp"
#include "weft/plugins/updater/http_client.hpp"
#include "weft/plugins/updater/install_executable.hpp"
#include "weft/plugins/updater/update.hpp"
#include "weft/plugins/updater/updater.hpp"
#include "weft/plugins/updater/updater_state.hpp"

namespace weft::plugins {

Result<void> verify_package(std::string_view pubkey, std::string_view signature,
                            std::span<const std::uint8_t> bytes) {
    // The key is decoded first, so a bad setting is reported even when the signature is also bad.
    auto key = minisign::decode_public_key(pubkey);
    if (!key) {
        return fail("the updater's public key is not usable: " + key.error().message());
    }
    auto decoded = minisign::decode_signature(signature);
    if (!decoded) {
        return fail("the update's signature is not usable: " + decoded.error().message());
    }
    if (auto verified = minisign::verify(*key, *decoded, bytes); !verified) {
        return fail("the update package is not signed by the updater's key: " +
                    verified.error().message());
    }
    return {};
}

Result<std::vector<std::uint8_t>> download_package(const UpdaterState& state, const Update& update,
                                                   const DownloadEvents& events) {
    const TransportOptions transport = state.transport();
    const std::string_view scheme = update.download_url.scheme();
    // https is always accepted and http only when the transport allows it; every other scheme is
    // refused.
    if (scheme != "https" && !(transport.allow_http && scheme == "http")) {
        return fail("the update package's URL must use https");
    }
    HttpRequest request;
    request.url = update.download_url.href();
    request.headers = {"Accept: application/octet-stream",
                       "User-Agent: " + std::string(kUpdaterUserAgent)};
    request.max_body = kMaxPackageBytes;
    request.total_timeout = kPackageTimeout;
    request.on_start = events.started;
    if (events.progress) {
        // Only each chunk's size goes to the page; the bytes themselves stay in the response body.
        request.on_chunk = [&events](std::span<const std::uint8_t> chunk) {
            events.progress(chunk.size());
        };
    }
    auto response = http_get(transport, request);
    if (!response) {
        return std::unexpected(response.error());
    }
    // A status such as 404 fails here, before any signature work.
    if (response->status < 200 || response->status > 299) {
        return fail("the update package's server answered with status " +
                    std::to_string(response->status));
    }
    // The package is verified before `finished` fires, so a page hears Finished only for a package
    // whose signature held.
    if (auto verified = verify_package(state.settings().pubkey, update.signature, response->body);
        !verified) {
        return std::unexpected(verified.error());
    }
    if (events.finished) {
        events.finished();
    }
    return std::move(response->body);
}

Result<void> install_package(const UpdaterState& state, const Update& update,
                             std::span<const std::uint8_t> bytes) {
    // Checked again here because the bytes can reach this call separately from download_package,
    // as a package kept for a later install does.
    if (auto verified = verify_package(state.settings().pubkey, update.signature, bytes);
        !verified) {
        return verified;
    }
    if (auto runnable = check_executable_format(bytes); !runnable) {
        return runnable;
    }
    std::filesystem::path target;
    // A target named by the state wins; the running executable is looked up only when the state
    // names none.
    if (auto chosen = state.install_target()) {
        target = std::move(*chosen);
    } else {
        auto running = current_executable();
        if (!running) {
            return std::unexpected(running.error());
        }
        target = std::move(*running);
    }
    return install_executable(bytes, target);
}

}  // namespace weft::plugins
