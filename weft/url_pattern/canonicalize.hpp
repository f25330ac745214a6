#pragma once

// The URL Pattern Standard's encoding callbacks: each canonicalises one URL component (or a
// piece of fixed pattern text of it) the way the URL parser would, or fails.

#include <string>
#include <string_view>

#include "weft/core/error.hpp"

namespace weft::url_pattern_detail {

[[nodiscard]] Result<std::string> canonicalize_protocol(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_username(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_password(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_hostname(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
// Without a protocol no port is anybody's default port.
[[nodiscard]] Result<std::string> canonicalize_port(std::string_view value);
// A port that is the protocol's default port canonicalises to "".
[[nodiscard]] Result<std::string> canonicalize_port(std::string_view port_value,
                                                    std::string_view protocol);
[[nodiscard]] Result<std::string> canonicalize_pathname(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_opaque_pathname(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_search(std::string_view value);
[[nodiscard]] Result<std::string> canonicalize_hash(std::string_view value);

// "hostname pattern is an IPv6 address": starts with "[", "{[" or "\[".
[[nodiscard]] bool hostname_pattern_is_ipv6_address(std::string_view pattern) noexcept;

}  // namespace weft::url_pattern_detail
