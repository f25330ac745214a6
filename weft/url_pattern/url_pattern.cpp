/*
 * Builds URL patterns and matches URLs against them. compile turns an init, whether from a
 * constructor string or given directly, into eight Components held in a shared const
 * CompiledUrlPattern. Absent components become "*", and a special scheme's own default port
 * becomes empty. Before matching, every input is reduced to eight string views: a Url is read
 * directly, a string is first parsed into a Url, and an init is first canonicalised by url_init.
 * test checks the components in turn, while exec gathers each component's groups and fails as a
 * whole on any miss. Text from callers is made valid UTF-8 before it is parsed or compiled.
 */
#include "weft/url_pattern/url_pattern.hpp"

#include <array>
#include <charconv>

#include "weft/core/utf8.hpp"
#include "weft/url_pattern/canonicalize.hpp"
#include "weft/url_pattern/component.hpp"
#include "weft/url_pattern/constructor_string_parser.hpp"
#include "weft/url_pattern/init_processing.hpp"
#include "weft/url_pattern/unicode_text.hpp"

namespace weft {

namespace url_pattern_detail {

// The compiled expression for each component, in URL order; UrlPattern copies share one const
// instance through a shared_ptr.
struct CompiledUrlPattern {
    Component protocol;
    Component username;
    Component password;
    Component hostname;
    Component port;
    Component pathname;
    Component search;
    Component hash;
};

}  // namespace url_pattern_detail

namespace {

using url_pattern_detail::CompiledUrlPattern;
using url_pattern_detail::Component;
using url_pattern_detail::InitType;

// Text from outside is read as a scalar value string: bad UTF-8 becomes U+FFFD.
void sanitise(std::optional<std::string>& value) {
    // Valid text and absent values are left exactly as given; only invalid UTF-8 is replaced.
    if (value && !is_valid_utf8(*value)) {
        value = url_pattern_detail::sanitise_utf8(*value);
    }
}

// Takes the init by value and returns the cleaned copy, so the caller's init is never changed.
// base_url is cleaned too.
[[nodiscard]] UrlPatternInit sanitised(UrlPatternInit init) {
    for (auto* field : {&init.protocol, &init.username, &init.password, &init.hostname, &init.port,
                        &init.pathname, &init.search, &init.hash, &init.base_url}) {
        sanitise(*field);
    }
    return init;
}

[[nodiscard]] std::string sanitised(std::string_view text) {
    // Valid input is copied unchanged, so the result always owns its text.
    return is_valid_utf8(text) ? std::string(text) : url_pattern_detail::sanitise_utf8(text);
}

// The eight component strings a URL or an init is matched with.
struct MatchInput {
    std::string_view protocol;
    std::string_view username;
    std::string_view password;
    std::string_view hostname;
    std::string_view port;
    std::string_view pathname;
    std::string_view search;
    std::string_view hash;
};

// Views into `url`, with the port written into `port_buffer`; nothing is allocated.
[[nodiscard]] MatchInput components_of(const Url& url, std::array<char, 8>& port_buffer) {
    MatchInput input;
    input.protocol = url.scheme();
    input.username = url.username_view();
    input.password = url.password_view();
    // A URL with no host leaves hostname empty, just as a URL with no port leaves port empty
    // below.
    if (const auto& host = url.host_record()) {
        input.hostname = host->serialized;
    }
    // The port is printed in decimal into the caller's buffer, and input.port views the bytes
    // written. For example, 8080 fills four of the eight bytes. The buffer must outlive the
    // returned MatchInput.
    if (const auto port = url.port_number()) {
        const auto written =
            std::to_chars(port_buffer.data(), port_buffer.data() + port_buffer.size(), *port);
        input.port = std::string_view(port_buffer.data(),
                                      static_cast<std::size_t>(written.ptr - port_buffer.data()));
    }
    input.pathname = url.serialized_path();
    // An absent query and an empty query both give an empty view, so a search pattern cannot tell
    // them apart; the same holds for the fragment.
    input.search = url.query().value_or(std::string_view());
    input.hash = url.fragment().value_or(std::string_view());
    return input;
}

// Each view points into the init's strings, and absent fields give empty views; the init must
// outlive the result.
[[nodiscard]] MatchInput components_of(const UrlPatternInit& init) {
    auto view = [](const std::optional<std::string>& value) {
        return value ? std::string_view(*value) : std::string_view();
    };
    return MatchInput{view(init.protocol), view(init.username), view(init.password),
                      view(init.hostname), view(init.port),     view(init.pathname),
                      view(init.search),   view(init.hash)};
}

// A parsed URL's components are ASCII without controls (the parser strips or
// percent-encodes them), so a trailing "*" needs no look past its literal text.
[[nodiscard]] bool url_component_matches(const Component& component, std::string_view value) {
    return component.matches_without_line_terminators(value);
}

[[nodiscard]] bool test_url_components(const CompiledUrlPattern& pattern, const MatchInput& in) {
    // The && chain stops at the first component that fails, so the remaining components are never
    // tried.
    return url_component_matches(pattern.protocol, in.protocol) &&
           url_component_matches(pattern.hostname, in.hostname) &&
           url_component_matches(pattern.port, in.port) &&
           url_component_matches(pattern.pathname, in.pathname) &&
           url_component_matches(pattern.username, in.username) &&
           url_component_matches(pattern.password, in.password) &&
           url_component_matches(pattern.search, in.search) &&
           url_component_matches(pattern.hash, in.hash);
}

// Fills one UrlPatternComponentResult per component. If any component fails to match, the whole
// result is dropped, even when earlier components matched.
[[nodiscard]] std::optional<UrlPatternResult> exec_components(const CompiledUrlPattern& pattern,
                                                              const MatchInput& in,
                                                              std::vector<UrlPatternInput> inputs) {
    UrlPatternResult result;
    result.inputs = std::move(inputs);
    // targets and values must list the components in the same order, because index i pairs the
    // pattern, the result slot and the input text.
    const std::pair<const Component*, UrlPatternComponentResult*> targets[] = {
        {&pattern.protocol, &result.protocol}, {&pattern.username, &result.username},
        {&pattern.password, &result.password}, {&pattern.hostname, &result.hostname},
        {&pattern.port, &result.port},         {&pattern.pathname, &result.pathname},
        {&pattern.search, &result.search},     {&pattern.hash, &result.hash},
    };
    const std::string_view values[] = {in.protocol, in.username, in.password, in.hostname,
                                       in.port,     in.pathname, in.search,   in.hash};
    for (std::size_t i = 0; i < std::size(targets); ++i) {
        auto component = targets[i].first->exec(values[i]);
        if (!component) {
            return std::nullopt;
        }
        *targets[i].second = std::move(*component);
    }
    return result;
}

// "process a URLPatternInit" for URL input: the init's values canonicalised, with every
// component set (empty where neither the init nor its base URL gives one).
[[nodiscard]] std::optional<UrlPatternInit> url_init(const UrlPatternInit& input) {
    // Each component of this base is "", so an init component that is unset (and not supplied by
    // input.base_url) comes out empty rather than absent.
    const UrlPatternInit empty{"", "", "", "", "", "", "", "", std::nullopt};
    auto processed = url_pattern_detail::process_init(sanitised(input), InitType::url, empty);
    if (!processed) {
        return std::nullopt;
    }
    return std::move(*processed);
}

[[nodiscard]] std::optional<Url> parse_input(std::string_view input,
                                             std::optional<std::string_view> base) {
    std::optional<Url> base_url;
    // A base that does not parse makes the whole input fail, even when the input alone would be an
    // absolute URL.
    if (base) {
        auto parsed = Url::parse(*base);
        if (!parsed) {
            return std::nullopt;
        }
        base_url = std::move(*parsed);
    }
    auto url = Url::parse(input, base_url ? &*base_url : nullptr);
    if (!url) {
        return std::nullopt;
    }
    return std::move(*url);
}

Result<std::shared_ptr<const CompiledUrlPattern>> compile(const UrlPatternInit& init,
                                                          UrlPatternOptions options) {
    using namespace url_pattern_detail;
    // Pattern processing starts from an all-absent default, so components the init leaves unset
    // stay absent until the loop below.
    auto processed = process_init(init, InitType::pattern, UrlPatternInit{});
    if (!processed) {
        return std::unexpected(processed.error());
    }
    UrlPatternInit& values = *processed;
    // Each absent component becomes the wildcard "*". After this loop all eight have values, which
    // the dereferences below rely on; base_url is not part of the loop.
    for (auto* field : {&values.protocol, &values.username, &values.password, &values.hostname,
                        &values.port, &values.pathname, &values.search, &values.hash}) {
        if (!*field) {
            *field = "*";
        }
    }
    // This is a textual comparison. For example, protocol "https" with port "443" gives port ""
    // when default_port reports 443, but "0443" is kept as written.
    if (const auto port = default_port(*values.protocol);
        port && is_special_scheme(*values.protocol) && *values.port == std::to_string(*port)) {
        values.port = "";
    }

    // protocol, username, password, hostname and port ignore options.ignore_case; only pathname,
    // search and hash take it.
    auto protocol = Component::compile(*values.protocol, canonicalize_protocol, default_options);
    if (!protocol) {
        return std::unexpected(protocol.error());
    }
    auto username = Component::compile(*values.username, canonicalize_username, default_options);
    if (!username) {
        return std::unexpected(username.error());
    }
    auto password = Component::compile(*values.password, canonicalize_password, default_options);
    if (!password) {
        return std::unexpected(password.error());
    }
    // A hostname pattern that looks like an IPv6 address gets its own canonicaliser; every other
    // hostname uses the ordinary one.
    auto hostname = Component::compile(*values.hostname,
                                       hostname_pattern_is_ipv6_address(*values.hostname)
                                           ? canonicalize_ipv6_hostname
                                           : canonicalize_hostname,
                                       hostname_options);
    if (!hostname) {
        return std::unexpected(hostname.error());
    }
    auto port = Component::compile(*values.port, canonicalize_port, default_options);
    if (!port) {
        return std::unexpected(port.error());
    }
    PatternOptions compile_options = default_options;
    compile_options.ignore_case = options.ignore_case;
    PatternOptions path_options = pathname_options;
    path_options.ignore_case = options.ignore_case;
    // The pathname's rules depend on the compiled protocol: a protocol that can match a special
    // scheme uses the path options and canonicaliser, otherwise the opaque-path canonicaliser.
    // This is why protocol must be compiled before pathname.
    auto pathname =
        matches_special_scheme(*protocol)
            ? Component::compile(*values.pathname, canonicalize_pathname, path_options)
            : Component::compile(*values.pathname, canonicalize_opaque_pathname, compile_options);
    if (!pathname) {
        return std::unexpected(pathname.error());
    }
    auto search = Component::compile(*values.search, canonicalize_search, compile_options);
    if (!search) {
        return std::unexpected(search.error());
    }
    auto hash = Component::compile(*values.hash, canonicalize_hash, compile_options);
    if (!hash) {
        return std::unexpected(hash.error());
    }
    return std::make_shared<const CompiledUrlPattern>(CompiledUrlPattern{
        std::move(*protocol), std::move(*username), std::move(*password), std::move(*hostname),
        std::move(*port), std::move(*pathname), std::move(*search), std::move(*hash)});
}

}  // namespace

Result<UrlPatternInit> UrlPattern::parse_constructor_string(std::string_view input) {
    return url_pattern_detail::parse_constructor_string(sanitised(input));
}

Result<UrlPattern> UrlPattern::create(std::string_view constructor_string,
                                      std::optional<std::string_view> base_url,
                                      UrlPatternOptions options) {
    // parse_constructor_string already cleans the text, so the init's values need no further
    // sanitising.
    auto init = parse_constructor_string(constructor_string);
    if (!init) {
        return std::unexpected(init.error());
    }
    // This is checked before the base is attached. A string without a protocol is only accepted
    // when a base URL can supply one.
    if (!base_url && !init->protocol) {
        return fail("a relative URL pattern needs a base URL");
    }
    if (base_url) {
        // Only the base is cleaned here; compile resolves the init against it.
        init->base_url = sanitised(*base_url);
    }
    auto compiled = compile(*init, options);
    if (!compiled) {
        return std::unexpected(compiled.error());
    }
    return UrlPattern(std::move(*compiled));
}

Result<UrlPattern> UrlPattern::create(const UrlPatternInit& init, UrlPatternOptions options) {
    auto compiled = compile(sanitised(init), options);
    if (!compiled) {
        return std::unexpected(compiled.error());
    }
    return UrlPattern(std::move(*compiled));
}

bool UrlPattern::test(const Url& url) const {
    // The buffer lives on this frame for the whole match, so the port view stays valid.
    std::array<char, 8> port_buffer{};
    return test_url_components(*compiled_, components_of(url, port_buffer));
}

bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base) const {
    const auto url = parse_input(input, base);
    return url && test(*url);
}

bool UrlPattern::test(const UrlPatternInit& input) const {
    // An init whose values do not canonicalise is reported as a non-match, not as an error.
    const auto processed = url_init(input);
    if (!processed) {
        return false;
    }
    const MatchInput in = components_of(*processed);
    const CompiledUrlPattern& p = *compiled_;
    // Init values do not pass through the URL parser, so they use the full matches() rather than
    // the URL-only shortcut.
    return p.protocol.matches(in.protocol) && p.username.matches(in.username) &&
           p.password.matches(in.password) && p.hostname.matches(in.hostname) &&
           p.port.matches(in.port) && p.pathname.matches(in.pathname) &&
           p.search.matches(in.search) && p.hash.matches(in.hash);
}

std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const {
    std::array<char, 8> port_buffer{};
    std::vector<UrlPatternInput> inputs;
    // Records the URL's href as the result's only input.
    inputs.emplace_back(url.href());
    return exec_components(*compiled_, components_of(url, port_buffer), std::move(inputs));
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view input,
                                                 std::optional<std::string_view> base) const {
    const auto url = parse_input(input, base);
    if (!url) {
        return std::nullopt;
    }
    std::array<char, 8> port_buffer{};
    std::vector<UrlPatternInput> inputs;
    // Records the caller's original text rather than the parsed href; the base is added as a
    // second input only when given.
    inputs.emplace_back(std::string(input));
    if (base) {
        inputs.emplace_back(std::string(*base));
    }
    return exec_components(*compiled_, components_of(*url, port_buffer), std::move(inputs));
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
    const auto processed = url_init(input);
    if (!processed) {
        return std::nullopt;
    }
    std::vector<UrlPatternInput> inputs;
    // Keeps the caller's unprocessed init, not the canonicalised copy used for matching.
    inputs.emplace_back(input);
    return exec_components(*compiled_, components_of(*processed), std::move(inputs));
}

// The returned reference lives as long as the shared compiled pattern, which any copy of this
// UrlPattern keeps alive.
const std::string& UrlPattern::protocol() const noexcept {
    return compiled_->protocol.pattern_string();
}
const std::string& UrlPattern::username() const noexcept {
    return compiled_->username.pattern_string();
}
const std::string& UrlPattern::password() const noexcept {
    return compiled_->password.pattern_string();
}
const std::string& UrlPattern::hostname() const noexcept {
    return compiled_->hostname.pattern_string();
}
const std::string& UrlPattern::port() const noexcept {
    return compiled_->port.pattern_string();
}
const std::string& UrlPattern::pathname() const noexcept {
    return compiled_->pathname.pattern_string();
}
const std::string& UrlPattern::search() const noexcept {
    return compiled_->search.pattern_string();
}
const std::string& UrlPattern::hash() const noexcept {
    return compiled_->hash.pattern_string();
}

bool UrlPattern::has_regexp_groups() const noexcept {
    const CompiledUrlPattern& p = *compiled_;
    // Stops at the first component that reports a regexp group.
    return p.protocol.has_regexp_groups() || p.username.has_regexp_groups() ||
           p.password.has_regexp_groups() || p.hostname.has_regexp_groups() ||
           p.port.has_regexp_groups() || p.pathname.has_regexp_groups() ||
           p.search.has_regexp_groups() || p.hash.has_regexp_groups();
}

}  // namespace weft
