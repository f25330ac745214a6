#pragma once

// The updater's section of the plugin settings. Known keys: `pubkey`, `endpoints`, `windows`
// and three that relax the transport's checks; every other key is ignored.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "weft/core/error.hpp"
#include "weft/url/url.hpp"

namespace weft::plugins {

struct UpdaterSettings {
    // Base64 of a minisign public-key file (or its bare key line).
    std::string pubkey;
    // URL templates, tried in order; https only unless `insecure_transport` is set.
    std::vector<Url> endpoints;
    // Installer options of the Windows packages; carried, never used on this system.
    std::optional<nlohmann::json> windows;
    // `dangerousInsecureTransportProtocol`: http endpoints and downloads are allowed.
    bool insecure_transport = false;
    // `dangerousAcceptInvalidCerts`: the server's certificate chain is not verified.
    bool accept_invalid_certs = false;
    // `dangerousAcceptInvalidHostnames`: the certificate need not name the server's host.
    bool accept_invalid_hostnames = false;
};

// Null (no section) gives the defaults. A known key of the wrong type, an endpoint that is
// not a URL, or an http endpoint without the insecure key fails with a message naming it.
Result<UpdaterSettings> read_updater_settings(const nlohmann::json* section);

}  // namespace weft::plugins
