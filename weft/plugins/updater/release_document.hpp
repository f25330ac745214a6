#pragma once

// The release document an update endpoint answers with: the announced version, optional notes
// and date, and per platform the package's URL and its minisign signature.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "weft/core/error.hpp"
#include "weft/semver/semver.hpp"
#include "weft/url/url.hpp"

namespace weft::plugins {

struct ReleasePlatform {
    Url url;
    // Base64 of a .minisig file; verified only when the package is downloaded.
    std::string signature;
};

struct ReleaseDocument {
    // `version` (or `name`) with every leading "v" removed.
    SemVer version;
    std::optional<std::string> notes;
    // RFC 3339 date-time, as the server wrote it.
    std::optional<std::string> pub_date;
    // From `platforms` when the document has it ...
    std::map<std::string, ReleasePlatform, std::less<>> platforms;
    // ... else the top-level `url` and `signature`, which serve every platform.
    std::optional<ReleasePlatform> every_platform;
    // The document as received.
    nlohmann::json raw;

    // The entry of the first of `keys` that the document has.
    [[nodiscard]] Result<ReleasePlatform> platform(std::span<const std::string> keys) const;
};

// Parses and checks a document: a JSON object in which each known key appears at most once
// (unknown keys are ignored); the first rule broken is named in the error.
Result<ReleaseDocument> parse_release_document(std::string_view body);

}  // namespace weft::plugins
