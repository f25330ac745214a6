/*
 * Turns the updater's JSON section into `UpdaterSettings`, stopping at the first key of the wrong
 * type with a message that names it. Absent or null keys keep the defaults. The three transport
 * flags are read before the endpoints, because the scheme check on each endpoint consults
 * `insecure_transport`. Endpoints are parsed into `Url` values in their given order.
 */
#include "weft/plugins/updater/updater_settings.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "weft/core/error.hpp"
#include "weft/url/url.hpp"

namespace weft::plugins {

namespace {

// An absent or null key counts as false rather than as an error. Any other non-boolean value fails
// and names the key.
Result<bool> read_flag(const nlohmann::json& section, std::string_view key) {
    const auto found = section.find(key);
    if (found == section.end() || found->is_null()) {
        return false;
    }
    if (!found->is_boolean()) {
        return fail("updater settings: `" + std::string(key) + "` must be a boolean");
    }
    return found->get<bool>();
}

}  // namespace

Result<UpdaterSettings> read_updater_settings(const nlohmann::json* section) {
    UpdaterSettings settings;
    if (section == nullptr || section->is_null()) {
        return settings;
    }
    if (!section->is_object()) {
        return fail("updater settings must be a JSON object");
    }
    // Each pair writes its parsed flag through the pointer into `settings`. This loop must run
    // before the endpoint loop below, since that loop reads `settings.insecure_transport`.
    for (const auto& [key, target] :
         {std::pair<std::string_view, bool*>{"dangerousInsecureTransportProtocol",
                                             &settings.insecure_transport},
          {"dangerousAcceptInvalidCerts", &settings.accept_invalid_certs},
          {"dangerousAcceptInvalidHostnames", &settings.accept_invalid_hostnames}}) {
        auto flag = read_flag(*section, key);
        if (!flag) {
            return std::unexpected(flag.error());
        }
        *target = *flag;
    }
    // A null `pubkey` fails here as not a string, whereas a null `windows` or `endpoints` counts
    // as absent.
    if (const auto pubkey = section->find("pubkey"); pubkey != section->end()) {
        if (!pubkey->is_string()) {
            return fail("updater settings: `pubkey` must be a string");
        }
        settings.pubkey = pubkey->get<std::string>();
    }
    if (const auto windows = section->find("windows");
        windows != section->end() && !windows->is_null()) {
        if (!windows->is_object()) {
            return fail("updater settings: `windows` must be an object");
        }
        settings.windows = *windows;
    }
    // Without endpoints, the settings come back with an empty endpoint list.
    const auto endpoints = section->find("endpoints");
    if (endpoints == section->end() || endpoints->is_null()) {
        return settings;
    }
    if (!endpoints->is_array()) {
        return fail("updater settings: `endpoints` must be an array of URLs");
    }
    // One bad entry fails the whole read, so no partial list is ever returned.
    for (const auto& entry : *endpoints) {
        if (!entry.is_string()) {
            return fail("updater settings: every endpoint must be a string");
        }
        const auto& text = entry.get_ref<const std::string&>();
        auto url = Url::parse(text);
        if (!url) {
            return fail("updater settings: endpoint `" + text +
                        "` is not a URL: " + url.error().message());
        }
        if (url->scheme() != "https" && !(settings.insecure_transport && url->scheme() == "http")) {
            return fail("updater settings: endpoint `" + text +
                        "` must use https (http needs `dangerousInsecureTransportProtocol`)");
        }
        settings.endpoints.push_back(std::move(*url));
    }
    return settings;
}

}  // namespace weft::plugins
