// The URL record: serialising, origin, and the URL API's getters and setters.

#include "weft/url/url.hpp"

#include <string>
#include <string_view>

#include "weft/url/url_internal.hpp"

namespace weft {

Result<Url> Url::parse(std::string_view input, const Url* base) {
    return parse_url(input, base);
}

Result<Url> Url::parse(std::string_view input, std::string_view base) {
    auto base_url = parse_url(base, nullptr);
    if (!base_url) return std::unexpected(std::move(base_url).error());
    return parse_url(input, &*base_url);
}

Result<void> Url::parse_with_state_override(std::string_view input, Url& url,
                                            UrlParserState state_override) {
    return parse_url_with_override(input, url, state_override);
}

std::string_view first_path_segment(const Url& url) noexcept {
    const std::string_view path = url.serialized_path();
    if (url.has_opaque_path() || path.empty()) return {};
    const auto next = path.find('/', 1);
    return path.substr(1, next == std::string_view::npos ? std::string_view::npos : next - 1);
}

void Url::shorten_path() {
    // "If url's scheme is "file", path's size is 1, and path[0] is a normalized Windows
    // drive letter, then return."
    if (scheme_ == "file" && path_.size() == 3 && path_[0] == '/' && path_[2] == ':') {
        const char letter = path_[1];
        if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')) return;
    }
    // "Remove path's last item, if any."
    const auto last = path_.rfind('/');
    if (last != std::string::npos) path_.resize(last);
}

void Url::serialize_into(std::string& out, bool exclude_fragment) const {
    // "Let output be url's scheme and U+003A (:) concatenated."
    out.append(scheme_);
    out.push_back(':');
    if (host_) {
        // "If url's host is non-null: Append "//" to output. If url includes credentials,
        // then: ..."
        out.append("//");
        if (includes_credentials()) {
            out.append(username_);
            if (!password_.empty()) {
                out.push_back(':');
                out.append(password_);
            }
            out.push_back('@');
        }
        out.append(host_->serialized);
        if (port_) {
            out.push_back(':');
            out.append(std::to_string(*port_));
        }
    } else if (!opaque_path_ && path_.starts_with("//")) {
        // "If url's host is null, url does not have an opaque path, url's path's size is
        // greater than 1, and url's path[0] is the empty string, then append U+002F (/)
        // followed by U+002E (.) to output."
        out.append("/.");
    }
    out.append(path_);
    if (query_) {
        out.push_back('?');
        out.append(*query_);
    }
    if (!exclude_fragment && fragment_) {
        out.push_back('#');
        out.append(*fragment_);
    }
}

std::string Url::href() const {
    std::string out;
    out.reserve(scheme_.size() + username_.size() + password_.size() + path_.size() + 32 +
                (host_ ? host_->serialized.size() : 0) + (query_ ? query_->size() : 0) +
                (fragment_ ? fragment_->size() : 0));
    serialize_into(out, false);
    return out;
}

std::string Url::href_without_fragment() const {
    std::string out;
    serialize_into(out, true);
    return out;
}

std::string Url::origin() const {
    if (scheme_ == "blob") {
        // "Let pathURL be the result of parsing the result of URL path serializing url. ...
        // If pathURL's scheme is "http", "https", or "file", then return pathURL's origin."
        auto path_url = parse_url(path_, nullptr);
        if (path_url && (path_url->scheme_ == "http" || path_url->scheme_ == "https" ||
                         path_url->scheme_ == "file")) {
            return path_url->origin();
        }
        return "null";
    }
    // "Return the tuple origin (url's scheme, url's host, url's port, null)."
    if (special_ && scheme_ != "file" && host_) {
        std::string out = scheme_;
        out.append("://");
        out.append(host_->serialized);
        if (port_) {
            out.push_back(':');
            out.append(std::to_string(*port_));
        }
        return out;
    }
    return "null";
}

std::string Url::protocol() const {
    return scheme_ + ":";
}
std::string Url::username() const {
    return username_;
}
std::string Url::password() const {
    return password_;
}

std::string Url::host() const {
    if (!host_) return {};
    std::string out = host_->serialized;
    if (port_) {
        out.push_back(':');
        out.append(std::to_string(*port_));
    }
    return out;
}

std::string Url::hostname() const {
    return host_ ? host_->serialized : std::string();
}
std::string Url::port() const {
    return port_ ? std::to_string(*port_) : std::string();
}
std::string Url::pathname() const {
    return path_;
}

std::string Url::search() const {
    if (!query_ || query_->empty()) return {};
    return "?" + *query_;
}

std::string Url::hash() const {
    if (!fragment_ || fragment_->empty()) return {};
    return "#" + *fragment_;
}

namespace {

// "A URL cannot have a username/password/port if its host is null or the empty string, or
// its scheme is "file"."
bool cannot_have_credentials_or_port(const Url& url) noexcept {
    const auto& host = url.host_record();
    return !host || host->kind == HostKind::Empty || url.scheme() == "file";
}

}  // namespace

Result<void> Url::set_href(std::string_view value) {
    // "Let parsedURL be the result of running the basic URL parser on the given value. If
    // parsedURL is failure, then throw a TypeError. Set this's URL to parsedURL."
    auto parsed = parse_url(value, nullptr);
    if (!parsed) return std::unexpected(std::move(parsed).error());
    *this = std::move(*parsed);
    return {};
}

void Url::set_protocol(std::string_view value) {
    // "basic URL parse the given value, followed by U+003A (:), with this's URL as url and
    // scheme start state as state override."
    std::string input(value);
    input.push_back(':');
    (void)parse_url_with_override(input, *this, UrlParserState::SchemeStart);
}

void Url::set_username(std::string_view value) {
    // "If this's URL cannot have a username/password/port, then return. Set the username
    // given this's URL and the given value."
    if (cannot_have_credentials_or_port(*this)) return;
    username_ = percent_encode(value, EncodeSet::Userinfo);
}

void Url::set_password(std::string_view value) {
    if (cannot_have_credentials_or_port(*this)) return;
    password_ = percent_encode(value, EncodeSet::Userinfo);
}

void Url::set_host(std::string_view value) {
    // "If this's URL has an opaque path, then return. Basic URL parse the given value with
    // this's URL as url and host state as state override."
    if (opaque_path_) return;
    (void)parse_url_with_override(value, *this, UrlParserState::Host);
}

void Url::set_hostname(std::string_view value) {
    if (opaque_path_) return;
    (void)parse_url_with_override(value, *this, UrlParserState::Hostname);
}

void Url::set_port(std::string_view value) {
    // "If this's URL cannot have a username/password/port, then return. If the given value
    // is the empty string, then set this's URL's port to null. Otherwise, basic URL parse
    // the given value with this's URL as url and port state as state override."
    if (cannot_have_credentials_or_port(*this)) return;
    if (value.empty()) {
        port_.reset();
        return;
    }
    (void)parse_url_with_override(value, *this, UrlParserState::Port);
}

void Url::set_pathname(std::string_view value) {
    // "If this's URL has an opaque path, then return. Empty this's URL's path. Basic URL
    // parse the given value with this's URL as url and path start state as state override."
    if (opaque_path_) return;
    path_.clear();
    (void)parse_url_with_override(value, *this, UrlParserState::PathStart);
}

void Url::set_search(std::string_view value) {
    // "If the given value is the empty string, then set url's query to null ... and return.
    // Let input be the given value with a single leading U+003F (?) removed, if any. Set
    // url's query to the empty string. Basic URL parse input with url as url and query state
    // as state override."
    if (value.empty()) {
        query_.reset();
        return;
    }
    if (value.starts_with('?')) value.remove_prefix(1);
    query_.emplace();
    (void)parse_url_with_override(value, *this, UrlParserState::Query);
}

void Url::set_hash(std::string_view value) {
    if (value.empty()) {
        fragment_.reset();
        return;
    }
    if (value.starts_with('#')) value.remove_prefix(1);
    fragment_.emplace();
    (void)parse_url_with_override(value, *this, UrlParserState::Fragment);
}

std::string_view Url::scheme() const noexcept {
    return scheme_;
}
std::optional<std::uint16_t> Url::port_number() const noexcept {
    return port_;
}
bool Url::is_special() const noexcept {
    return special_;
}
bool Url::has_opaque_path() const noexcept {
    return opaque_path_;
}
std::optional<std::string_view> Url::query() const noexcept {
    return query_;
}
std::optional<std::string_view> Url::fragment() const noexcept {
    return fragment_;
}
bool Url::includes_credentials() const noexcept {
    return !username_.empty() || !password_.empty();
}

void Url::set_scheme_raw(std::string scheme) {
    scheme_ = std::move(scheme);
    special_ = is_special_scheme(scheme_);
}
void Url::clear_path() noexcept {
    path_.clear();
    opaque_path_ = false;
}
void Url::set_opaque_path_raw(std::string path) {
    path_ = std::move(path);
    opaque_path_ = true;
}
void Url::set_query_raw(std::optional<std::string> query) {
    query_ = std::move(query);
}
void Url::set_fragment_raw(std::optional<std::string> fragment) {
    fragment_ = std::move(fragment);
}

}  // namespace weft
