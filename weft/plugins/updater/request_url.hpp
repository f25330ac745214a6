#pragma once

// The URL of one check: an endpoint template with its placeholders filled in.

#include <string>
#include <string_view>

#include "weft/core/error.hpp"
#include "weft/semver/semver.hpp"
#include "weft/url/url.hpp"

namespace weft::plugins {

struct RequestUrlValues {
    SemVer current_version;
    std::string_view target;
    std::string_view arch;
    std::string_view bundle_type;
};

// The version as it goes into a URL: C0 controls, DEL, "+" and every byte above 0x7F become
// "%XX" (upper-case hex); everything else is kept.
[[nodiscard]] std::string encode_version_for_url(std::string_view version);

// Replaces, in this order, the percent-encoded forms the URL parser leaves of
// {{current_version}}, {{target}}, {{arch}} and {{bundle_type}}, then their plain forms, in
// the endpoint's serialisation, and parses the result again.
Result<Url> make_request_url(const Url& endpoint, const RequestUrlValues& values);

}  // namespace weft::plugins
