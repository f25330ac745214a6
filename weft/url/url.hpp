#pragma once

// WHATWG URL Standard: parsing, serialising and the URL's components.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "weft/core/error.hpp"
#include "weft/url/host.hpp"
#include "weft/url/percent_encode.hpp"
#include "weft/url/scheme.hpp"

namespace weft {

// The states of the basic URL parser, named as in the URL Standard. A state override
// starts the parser in one of them on an existing URL (what the URL API setters do).
enum class UrlParserState {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Hostname,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

// A parsed URL record. Copyable value type; owns its text. Every string it hands out or
// takes is UTF-8; what a parsed URL holds is ASCII.
class Url {
  public:
    // An empty record: empty scheme, no host, empty path. Only useful as the target of a
    // state-override parse or of the record setters below.
    // User-provided rather than defaulted so that a parse does not zero-fill the record first.
    Url() noexcept {}  // NOLINT(modernize-use-equals-default): as said above

    // The basic URL parser without a state override. Input that is not valid UTF-8 is
    // read with each bad sequence replaced by U+FFFD.
    static Result<Url> parse(std::string_view input, const Url* base = nullptr);
    static Result<Url> parse(std::string_view input, std::string_view base);

    // The basic URL parser with `url` and a state override. A failure leaves `url` as the
    // parser left it (the URL API setters work on a copy where that matters). Success
    // includes the standard's plain "return" without a change.
    static Result<void> parse_with_state_override(std::string_view input, Url& url,
                                                  UrlParserState state_override);

    // The URL serializer.
    [[nodiscard]] std::string href() const;
    [[nodiscard]] std::string href_without_fragment() const;
    // The serialisation of the URL's origin ("null" for an opaque origin).
    [[nodiscard]] std::string origin() const;

    // The URL Standard's API accessors (as on the URL interface: protocol ends in ":",
    // search starts with "?" when not empty, hash starts with "#" when not empty).
    [[nodiscard]] std::string protocol() const;
    [[nodiscard]] std::string username() const;
    [[nodiscard]] std::string password() const;
    [[nodiscard]] std::string host() const;
    [[nodiscard]] std::string hostname() const;
    [[nodiscard]] std::string port() const;
    [[nodiscard]] std::string pathname() const;
    [[nodiscard]] std::string search() const;
    [[nodiscard]] std::string hash() const;

    // The URL API setters. set_href fails when the new value does not parse (the URL is
    // then unchanged); the others silently ignore values they cannot use, as the
    // standard's setters do.
    Result<void> set_href(std::string_view value);
    void set_protocol(std::string_view value);
    void set_username(std::string_view value);
    void set_password(std::string_view value);
    void set_host(std::string_view value);
    void set_hostname(std::string_view value);
    void set_port(std::string_view value);
    void set_pathname(std::string_view value);
    void set_search(std::string_view value);
    void set_hash(std::string_view value);

    // The record's own fields.
    [[nodiscard]] std::string_view scheme() const noexcept;
    [[nodiscard]] std::optional<std::uint16_t> port_number() const noexcept;
    [[nodiscard]] bool is_special() const noexcept;
    [[nodiscard]] bool has_opaque_path() const noexcept;
    [[nodiscard]] std::string_view username_view() const noexcept { return username_; }
    [[nodiscard]] std::string_view password_view() const noexcept { return password_; }
    // The host, or nullopt for a null host.
    [[nodiscard]] const std::optional<Host>& host_record() const noexcept { return host_; }
    // The URL path serialisation (the opaque path itself, or "/" + segments joined).
    [[nodiscard]] std::string_view serialized_path() const noexcept { return path_; }
    [[nodiscard]] std::optional<std::string_view> query() const noexcept;
    [[nodiscard]] std::optional<std::string_view> fragment() const noexcept;
    [[nodiscard]] bool includes_credentials() const noexcept;

    // Direct record writes, for callers that drive the parser with a state override on a
    // made-up URL. They do no validation.
    void set_scheme_raw(std::string scheme);
    void clear_path() noexcept;  // path becomes the empty list
    void set_opaque_path_raw(std::string path);
    void set_query_raw(std::optional<std::string> query);
    void set_fragment_raw(std::optional<std::string> fragment);

    friend bool operator==(const Url& a, const Url& b) = default;

  private:
    friend class UrlParser;

    void serialize_into(std::string& out, bool exclude_fragment) const;
    void shorten_path();

    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<Host> host_;
    std::optional<std::uint16_t> port_;
    // A list path is kept serialised: each segment preceded by "/"; the empty list is "".
    std::string path_;
    bool opaque_path_ = false;
    bool special_ = false;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace weft
