#include "weft/url_pattern/canonicalize.hpp"

#include "weft/core/ascii.hpp"
#include "weft/url/url.hpp"

namespace weft::url_pattern_detail {

namespace {

// "https://dummy.invalid/", parsed once; each canonicalisation works on a copy.
const Url& dummy_url() {
    static const Url url = *Url::parse("https://dummy.invalid/");
    return url;
}

[[nodiscard]] std::unexpected<Error> invalid(std::string_view component, std::string_view value) {
    std::string message = "invalid ";
    message += component;
    message += " '";
    message += value;
    message += "' in URL pattern";
    return fail(std::move(message));
}

}  // namespace

Result<std::string> canonicalize_protocol(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    // Parsed as a whole URL rather than with the scheme state override: the protocol setter's
    // restrictions (special to non-special and back) do not apply to a pattern.
    std::string input(value);
    input += "://dummy.invalid/";
    auto parsed = Url::parse(input);
    if (!parsed) {
        return invalid("protocol", value);
    }
    return std::string(parsed->scheme());
}

Result<std::string> canonicalize_username(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    Url url = dummy_url();
    url.set_username(value);
    return std::string(url.username_view());
}

Result<std::string> canonicalize_password(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    Url url = dummy_url();
    url.set_password(value);
    return std::string(url.password_view());
}

Result<std::string> canonicalize_hostname(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    Url url = dummy_url();
    if (!Url::parse_with_state_override(value, url, UrlParserState::Hostname)) {
        return invalid("hostname", value);
    }
    const auto& host = url.host_record();
    return host ? host->serialized : std::string();
}

Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (const char c : value) {
        if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
            return invalid("IPv6 hostname", value);
        }
        result.push_back(ascii_lower(c));
    }
    return result;
}

Result<std::string> canonicalize_port(std::string_view value) {
    // As a pattern's fixed text the port is read without a scheme, so that no default port
    // is dropped: "443*" keeps its "443". (Canonicalising against the https dummy URL would
    // empty it; browsers and the web-platform tests keep it.)
    return canonicalize_port(value, std::string_view());
}

Result<std::string> canonicalize_port(std::string_view port_value, std::string_view protocol) {
    if (port_value.empty()) {
        return std::string();
    }
    Url url = dummy_url();
    // The scheme only decides which default port the parser drops.
    url.set_scheme_raw(std::string(protocol));
    if (!Url::parse_with_state_override(port_value, url, UrlParserState::Port)) {
        return invalid("port", port_value);
    }
    const auto port = url.port_number();
    return port ? std::to_string(*port) : std::string();
}

Result<std::string> canonicalize_pathname(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    // The parser would put a "/" in front of a relative piece; "/-" stands in for it (the
    // "-" keeps a leading "." from reading as a dot segment) and is cut off again below.
    const bool leading_slash = value.front() == '/';
    std::string modified = leading_slash ? std::string() : std::string("/-");
    modified += value;
    Url url = dummy_url();
    url.clear_path();
    (void)Url::parse_with_state_override(modified, url, UrlParserState::PathStart);
    std::string result(url.serialized_path());
    if (!leading_slash) {
        result.erase(0, result.size() < 2 ? result.size() : 2);
    }
    return result;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    Url url = dummy_url();
    url.set_opaque_path_raw(std::string());
    if (!Url::parse_with_state_override(value, url, UrlParserState::OpaquePath)) {
        return invalid("pathname", value);
    }
    return std::string(url.serialized_path());
}

Result<std::string> canonicalize_search(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    Url url = dummy_url();
    url.set_query_raw(std::string());
    (void)Url::parse_with_state_override(value, url, UrlParserState::Query);
    return std::string(url.query().value_or(std::string_view()));
}

Result<std::string> canonicalize_hash(std::string_view value) {
    if (value.empty()) {
        return std::string();
    }
    Url url = dummy_url();
    url.set_fragment_raw(std::string());
    (void)Url::parse_with_state_override(value, url, UrlParserState::Fragment);
    return std::string(url.fragment().value_or(std::string_view()));
}

bool hostname_pattern_is_ipv6_address(std::string_view pattern) noexcept {
    if (pattern.size() < 2) {
        return false;
    }
    if (pattern[0] == '[') {
        return true;
    }
    return (pattern[0] == '{' || pattern[0] == '\\') && pattern[1] == '[';
}

}  // namespace weft::url_pattern_detail
