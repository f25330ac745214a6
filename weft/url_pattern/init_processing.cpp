/*
 * Builds the processed form of a URL pattern init. It starts from `defaults`, copies in those
 * components of a parsed base URL that the init leaves unset and that come after every component
 * the init does give, then overwrites each component the init sets. For URL input each init value
 * goes through its component's canonicaliser, while for pattern input values pass through and
 * base-URL values are escaped as pattern text. The port and pathname steps read the protocol
 * already settled in the result, so protocol is processed first. A base-URL parse failure or any
 * canonicaliser error is returned at once.
 */
#include "weft/url_pattern/init_processing.hpp"

#include "weft/url/url.hpp"
#include "weft/url_pattern/canonicalize.hpp"
#include "weft/url_pattern/pattern_string_generator.hpp"

namespace weft::url_pattern_detail {

namespace {

// Base URL values are literal text, so for a pattern they are escaped and characters such as "*"
// or ":" match themselves instead of acting as syntax; URL input keeps them unchanged.
[[nodiscard]] std::string process_base_url_string(std::string_view input, InitType type) {
    if (type != InitType::pattern) {
        return std::string(input);
    }
    return escape_pattern_string(input);
}

// Decides whether a pathname stands alone or is joined to the base path. For a URL only a leading
// "/" counts, while a pattern may also start with an escaped slash "\/" or a group opening on a
// slash "{/"; so "{/foo}" is absolute for a pattern, and "foo" is relative for both.
[[nodiscard]] bool is_absolute_pathname(std::string_view input, InitType type) noexcept {
    if (input.empty()) {
        return false;
    }
    if (input[0] == '/') {
        return true;
    }
    if (type == InitType::url) {
        return false;
    }
    if (input.size() < 2) {
        return false;
    }
    return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

[[nodiscard]] std::string_view strip_prefix(std::string_view value, char c) noexcept {
    if (!value.empty() && value.front() == c) {
        value.remove_prefix(1);
    }
    return value;
}

[[nodiscard]] std::string_view strip_suffix(std::string_view value, char c) noexcept {
    if (!value.empty() && value.back() == c) {
        value.remove_suffix(1);
    }
    return value;
}

// Pattern pathnames stay as written; URL pathnames get hierarchical path canonicalisation unless a
// non-empty, non-special protocol calls for the opaque form.
[[nodiscard]] Result<std::string> process_pathname(std::string_view value,
                                                   std::string_view protocol, InitType type) {
    if (type == InitType::pattern) {
        return std::string(value);
    }
    // An unset protocol counts as special so that the common case gets path rules.
    if (protocol.empty() || is_special_scheme(protocol)) {
        return canonicalize_pathname(value);
    }
    return canonicalize_opaque_pathname(value);
}

// Runs `canonicalize` for URL input, or passes the value through for a pattern.
template <typename Canonicalize>
[[nodiscard]] Result<std::string> process_value(std::string_view value, InitType type,
                                                Canonicalize canonicalize) {
    if (type == InitType::pattern) {
        return std::string(value);
    }
    return canonicalize(value);
}

}  // namespace

Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                    const UrlPatternInit& defaults) {
    // The result never carries a base URL, even if `defaults` has one.
    UrlPatternInit result = defaults;
    result.base_url.reset();

    std::optional<Url> base_url;
    if (init.base_url) {
        auto parsed = Url::parse(*init.base_url);
        // An unparsable base URL fails the whole init, quoting the text given.
        if (!parsed) {
            return fail("invalid base URL '" + *init.base_url + "'");
        }
        base_url = std::move(*parsed);
        const Url& base = *base_url;
        // A component given in the init is at least as specific as the ones before it, so
        // nothing is taken from the base at or before it; credentials never come from the
        // base of a pattern.
        const bool has_protocol = init.protocol.has_value();
        const bool has_hostname = init.hostname.has_value();
        const bool has_port = init.port.has_value();
        const bool has_pathname = init.pathname.has_value();
        const bool has_search = init.search.has_value();
        const bool has_hash = init.hash.has_value();
        if (!has_protocol) {
            // Components copied from the base form a cascade: each later one is copied only while
            // every earlier one is also absent from the init, so a given hostname stops the base's
            // port, path, search and hash from leaking in.
            result.protocol = process_base_url_string(base.scheme(), type);
        }
        // Username and password are copied from the base only for URL input.
        if (type != InitType::pattern && !has_protocol && !has_hostname && !has_port &&
            !init.username) {
            result.username = process_base_url_string(base.username_view(), type);
        }
        if (type != InitType::pattern && !has_protocol && !has_hostname && !has_port &&
            !init.username && !init.password) {
            result.password = process_base_url_string(base.password_view(), type);
        }
        if (!has_protocol && !has_hostname) {
            // A base URL without a host gives an empty hostname rather than leaving the default.
            const auto& host = base.host_record();
            result.hostname = process_base_url_string(host ? host->serialized : "", type);
        }
        if (!has_protocol && !has_hostname && !has_port) {
            const auto port = base.port_number();
            // A base URL without a port yields an empty string, not an unset value, so the port is
            // fixed to "none" rather than left open.
            result.port = port ? std::to_string(*port) : std::string();
        }
        if (!has_protocol && !has_hostname && !has_port && !has_pathname) {
            result.pathname = process_base_url_string(base.serialized_path(), type);
        }
        if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search) {
            result.search = process_base_url_string(base.query().value_or(""), type);
        }
        if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search &&
            !has_hash) {
            result.hash = process_base_url_string(base.fragment().value_or(""), type);
        }
    }

    // Init values are applied after the base URL's, so they override whatever was copied.
    if (init.protocol) {
        // One trailing colon is dropped, so "https:" and "https" give the same protocol.
        const std::string_view stripped = strip_suffix(*init.protocol, ':');
        auto value = process_value(stripped, type, canonicalize_protocol);
        if (!value) {
            return std::unexpected(value.error());
        }
        result.protocol = std::move(*value);
    }
    if (init.username) {
        auto value = process_value(*init.username, type, canonicalize_username);
        if (!value) {
            return std::unexpected(value.error());
        }
        result.username = std::move(*value);
    }
    if (init.password) {
        auto value = process_value(*init.password, type, canonicalize_password);
        if (!value) {
            return std::unexpected(value.error());
        }
        result.password = std::move(*value);
    }
    if (init.hostname) {
        auto value = process_value(*init.hostname, type, canonicalize_hostname);
        if (!value) {
            return std::unexpected(value.error());
        }
        result.hostname = std::move(*value);
    }
    // Captured after protocol is final (init, base or default, else empty), because port
    // canonicalisation and pathname handling both depend on it.
    const std::string result_protocol = result.protocol.value_or("");
    if (init.port) {
        auto value = process_value(*init.port, type, [&](std::string_view port) {
            return canonicalize_port(port, result_protocol);
        });
        if (!value) {
            return std::unexpected(value.error());
        }
        result.port = std::move(*value);
    }
    if (init.pathname) {
        std::string pathname = *init.pathname;
        // Joins a relative pathname to the base path's directory: base path "/a/b" and pathname
        // "c" give "/a/" + "c" = "/a/c". Nothing is joined for an opaque base path, an absolute
        // pathname, or a base path with no "/".
        if (base_url && !base_url->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
            // Escaped like the other base values so the joined string is uniform pattern text for
            // pattern input.
            const std::string base_path =
                process_base_url_string(base_url->serialized_path(), type);
            const auto slash = base_path.rfind('/');
            if (slash != std::string::npos) {
                pathname = base_path.substr(0, slash + 1) + pathname;
            }
        }
        auto value = process_pathname(pathname, result_protocol, type);
        if (!value) {
            return std::unexpected(value.error());
        }
        result.pathname = std::move(*value);
    }
    if (init.search) {
        // One leading "?" is dropped; the hash below drops one leading "#" the same way.
        auto value = process_value(strip_prefix(*init.search, '?'), type, canonicalize_search);
        if (!value) {
            return std::unexpected(value.error());
        }
        result.search = std::move(*value);
    }
    if (init.hash) {
        auto value = process_value(strip_prefix(*init.hash, '#'), type, canonicalize_hash);
        if (!value) {
            return std::unexpected(value.error());
        }
        result.hash = std::move(*value);
    }
    return result;
}

}  // namespace weft::url_pattern_detail
