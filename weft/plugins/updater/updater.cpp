/*
 * Runs one update check. build refuses settings with no endpoints, and the constructor fixes the
 * platform keys. check then asks each endpoint in order until one gives a usable answer. Transport
 * and parse failures are remembered and move on to the next endpoint; a request URL that does not
 * build, or a document without an entry for this build, ends the check at once.
 */
#include "weft/plugins/updater/updater.hpp"

#include <optional>
#include <string>
#include <utility>

#include "weft/core/build_target.hpp"
#include "weft/core/error.hpp"
#include "weft/plugins/updater/bundle_type.hpp"
#include "weft/plugins/updater/http_client.hpp"
#include "weft/plugins/updater/release_document.hpp"
#include "weft/plugins/updater/request_url.hpp"
#include "weft/plugins/updater/update.hpp"
#include "weft/plugins/updater/updater_state.hpp"
#include "weft/semver/semver.hpp"
#include "weft/url/url.hpp"

namespace weft::plugins {

Result<Updater> Updater::build(const UpdaterState& state) {
    if (state.settings().endpoints.empty()) {
        return fail("the updater has no endpoints");
    }
    return Updater(state.settings(), state.current_version(), state.transport());
}

Updater::Updater(UpdaterSettings settings, SemVer current_version, TransportOptions transport)
    : settings_(std::move(settings)),
      current_version_(std::move(current_version)),
      transport_(std::move(transport)) {
    const std::string platform =
        std::string(weft::kUpdateTarget) + "-" + std::string(weft::kTargetArch);
    // The bundle-specific key comes first, so it wins over the plain one when a document has both.
    platform_keys_ = {platform + "-" + std::string(bundle_type()), platform};
}

Result<std::optional<Update>> Updater::check() const {
    const RequestUrlValues values{.current_version = current_version_,
                                  .target = weft::kUpdateTarget,
                                  .arch = weft::kTargetArch,
                                  .bundle_type = bundle_type()};
    std::optional<Error> last_error;
    for (const Url& endpoint : settings_.endpoints) {
        auto url = make_request_url(endpoint, values);
        if (!url) {
            return std::unexpected(url.error());
        }
        HttpRequest request;
        request.url = url->href();
        request.headers = {"Accept: application/json",
                           "User-Agent: " + std::string(kUpdaterUserAgent)};
        request.max_body = kMaxReleaseDocumentBytes;
        request.total_timeout = kReleaseDocumentTimeout;
        auto response = http_get(transport_, request);
        if (!response) {
            last_error = response.error();
            continue;
        }
        // A 204 from any endpoint means no update, and the remaining endpoints are not asked.
        if (response->status == 204) {
            return std::optional<Update>();
        }
        // Other statuses are skipped without setting last_error; if no endpoint ever sets it, the
        // check ends with kNoValidReleaseMessage.
        if (response->status < 200 || response->status > 299) {
            continue;
        }
        const auto& body = response->body;
        auto document = parse_release_document(
            std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
        if (!document) {
            last_error = document.error();
            continue;
        }
        // The entry is looked up before the versions are compared, so a document without a
        // usable one fails even when it offers nothing newer.
        auto platform = document->platform(platform_keys_);
        if (!platform) {
            return std::unexpected(platform.error());
        }
        // The document is not newer when compare_with_build gives zero or less, and that ends the
        // check with no update.
        if (compare_with_build(document->version, current_version_) <= 0) {
            return std::optional<Update>();
        }
        // The back() default is always replaced: platform() succeeded, so either every_platform is
        // set, which takes the bundle-specific front key, or some key is in platforms and the
        // first one found wins.
        std::string target = platform_keys_.back();
        if (document->every_platform) {
            target = platform_keys_.front();
        } else {
            for (const auto& key : platform_keys_) {
                if (document->platforms.contains(key)) {
                    target = key;
                    break;
                }
            }
        }
        return std::optional<Update>(Update{
            .version = document->version.to_string(),
            .current_version = current_version_.to_string(),
            .date = std::move(document->pub_date),
            .notes = std::move(document->notes),
            .target = std::move(target),
            .download_url = std::move(platform->url),
            .signature = std::move(platform->signature),
            .raw_json = std::move(document->raw),
        });
    }
    // Reached only when no endpoint produced a 204 or an update; the last remembered failure is
    // preferred over the generic message.
    if (last_error) {
        return std::unexpected(*last_error);
    }
    return fail(std::string(kNoValidReleaseMessage));
}

}  // namespace weft::plugins
