#pragma once

// An update that a check found: what the server announced for this platform.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "weft/url/url.hpp"

namespace weft::plugins {

struct Update {
    // The announced version, canonical, without leading "v".
    std::string version;
    // The running version it was compared with.
    std::string current_version;
    std::optional<std::string> date;
    std::optional<std::string> notes;
    // The platform key whose entry was taken ("linux-x86_64-app", …).
    std::string target;
    Url download_url;
    // Base64 of the package's .minisig file.
    std::string signature;
    nlohmann::json raw_json;
};

}  // namespace weft::plugins
