#pragma once

// Host parsing and serialising of the URL Standard: domains (through UTS #46 ToASCII),
// IPv4 and IPv6 addresses, opaque hosts and the empty host.

#include <string>
#include <string_view>

#include "weft/core/error.hpp"

namespace weft {

enum class HostKind {
    Domain,
    Ipv4,
    Ipv6,
    Opaque,
    Empty,
};

// A parsed host, kept in its serialised form (an IPv6 address includes its brackets).
struct Host {
    HostKind kind = HostKind::Empty;
    std::string serialized;

    friend bool operator==(const Host&, const Host&) = default;
};

// The host parser: `input` is UTF-8 (still percent-encoded as it came); `is_opaque` is
// true for a URL whose scheme is not special.
[[nodiscard]] Result<Host> parse_host(std::string_view input, bool is_opaque);

// "domain to ASCII": UTS #46 ToASCII (nontransitional, CheckBidi, CheckJoiners, no STD3
// rules; `be_strict` adds the DNS length checks) followed by the forbidden domain code
// point check. `domain` is UTF-8 and already percent-decoded.
[[nodiscard]] Result<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

// True for the forbidden host / forbidden domain code points (ASCII only).
[[nodiscard]] bool is_forbidden_host_code_point(char c) noexcept;
[[nodiscard]] bool is_forbidden_domain_code_point(char c) noexcept;

}  // namespace weft
