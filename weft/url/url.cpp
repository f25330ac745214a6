#include "weft/url/url.hpp"

namespace weft {

Result<Url> Url::parse(std::string_view, const Url*) { return fail("not implemented"); }
Result<Url> Url::parse(std::string_view, std::string_view) { return fail("not implemented"); }
Result<void> Url::parse_with_state_override(std::string_view, Url&, UrlParserState) {
    return fail("not implemented");
}
std::string Url::href() const { return {}; }
std::string Url::href_without_fragment() const { return {}; }
std::string Url::origin() const { return "null"; }
std::string Url::protocol() const { return {}; }
std::string Url::username() const { return {}; }
std::string Url::password() const { return {}; }
std::string Url::host() const { return {}; }
std::string Url::hostname() const { return {}; }
std::string Url::port() const { return {}; }
std::string Url::pathname() const { return {}; }
std::string Url::search() const { return {}; }
std::string Url::hash() const { return {}; }
Result<void> Url::set_href(std::string_view) { return fail("not implemented"); }
void Url::set_protocol(std::string_view) {}
void Url::set_username(std::string_view) {}
void Url::set_password(std::string_view) {}
void Url::set_host(std::string_view) {}
void Url::set_hostname(std::string_view) {}
void Url::set_port(std::string_view) {}
void Url::set_pathname(std::string_view) {}
void Url::set_search(std::string_view) {}
void Url::set_hash(std::string_view) {}
std::string_view Url::scheme() const noexcept { return scheme_; }
std::optional<std::uint16_t> Url::port_number() const noexcept { return port_; }
bool Url::is_special() const noexcept { return special_; }
bool Url::has_opaque_path() const noexcept { return opaque_path_; }
std::optional<std::string_view> Url::query() const noexcept { return query_; }
std::optional<std::string_view> Url::fragment() const noexcept { return fragment_; }
bool Url::includes_credentials() const noexcept { return !username_.empty() || !password_.empty(); }
void Url::set_scheme_raw(std::string scheme) {
    scheme_ = std::move(scheme);
    special_ = is_special_scheme(scheme_);
}
void Url::clear_path() noexcept { path_.clear(); opaque_path_ = false; }
void Url::set_opaque_path_raw(std::string path) { path_ = std::move(path); opaque_path_ = true; }
void Url::set_query_raw(std::optional<std::string> query) { query_ = std::move(query); }
void Url::set_fragment_raw(std::optional<std::string> fragment) { fragment_ = std::move(fragment); }

}  // namespace weft
