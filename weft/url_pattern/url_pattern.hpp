#pragma once

// URL Pattern Standard: patterns that match URLs component by component, built from a
// constructor string ("https://example.com/books/:id") or from one pattern per component.
//
// A UrlPattern is immutable once created. Copies share the compiled component expressions by
// reference count, and every member function may be called concurrently from any number of
// threads. Results returned by exec() own their text.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "weft/core/error.hpp"
#include "weft/url/url.hpp"

namespace weft {

// One value (pattern or URL text) per component; an absent member is not given.
struct UrlPatternInit {
    std::optional<std::string> protocol = std::nullopt;
    std::optional<std::string> username = std::nullopt;
    std::optional<std::string> password = std::nullopt;
    std::optional<std::string> hostname = std::nullopt;
    std::optional<std::string> port = std::nullopt;
    std::optional<std::string> pathname = std::nullopt;
    std::optional<std::string> search = std::nullopt;
    std::optional<std::string> hash = std::nullopt;
    std::optional<std::string> base_url = std::nullopt;

    friend bool operator==(const UrlPatternInit&, const UrlPatternInit&) = default;
};

struct UrlPatternOptions {
    bool ignore_case = false;
};

// What was matched against one component, and its groups in pattern order. Unnamed groups
// ("*", "(...)") are named "0", "1", ...; a group that did not take part has no value.
struct UrlPatternComponentResult {
    std::string input;
    std::vector<std::pair<std::string, std::optional<std::string>>> groups;

    friend bool operator==(const UrlPatternComponentResult&,
                           const UrlPatternComponentResult&) = default;
};

// A URL string or an init, as given to exec().
using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

struct UrlPatternResult {
    std::vector<UrlPatternInput> inputs;
    UrlPatternComponentResult protocol;
    UrlPatternComponentResult username;
    UrlPatternComponentResult password;
    UrlPatternComponentResult hostname;
    UrlPatternComponentResult port;
    UrlPatternComponentResult pathname;
    UrlPatternComponentResult search;
    UrlPatternComponentResult hash;
};

namespace url_pattern_detail {
struct CompiledUrlPattern;
}

class UrlPattern {
  public:
    // From a constructor string, resolved against `base_url` when given. A string that names
    // no protocol needs a base URL.
    static Result<UrlPattern> create(std::string_view constructor_string,
                                     std::optional<std::string_view> base_url = std::nullopt,
                                     UrlPatternOptions options = {});
    static Result<UrlPattern> create(const UrlPatternInit& init, UrlPatternOptions options = {});

    // Splits a constructor string into its component patterns without compiling them (the
    // protocol is compiled to learn whether it matches a special scheme).
    static Result<UrlPatternInit> parse_constructor_string(std::string_view input);

    // Whether the URL matches every component. Components that are "*" or plain text are
    // decided without a regular expression.
    [[nodiscard]] bool test(const Url& url) const;
    // A URL string, parsed against `base` when given; text that does not parse never matches.
    [[nodiscard]] bool test(std::string_view input,
                            std::optional<std::string_view> base = std::nullopt) const;
    // Component values, canonicalised as URL parts; unset components are empty, or come from
    // input.base_url. An init whose values do not canonicalise never matches.
    [[nodiscard]] bool test(const UrlPatternInit& input) const;

    [[nodiscard]] std::optional<UrlPatternResult> exec(const Url& url) const;
    [[nodiscard]] std::optional<UrlPatternResult> exec(
        std::string_view input, std::optional<std::string_view> base = std::nullopt) const;
    [[nodiscard]] std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;

    // The normalised pattern string of each component.
    [[nodiscard]] const std::string& protocol() const noexcept;
    [[nodiscard]] const std::string& username() const noexcept;
    [[nodiscard]] const std::string& password() const noexcept;
    [[nodiscard]] const std::string& hostname() const noexcept;
    [[nodiscard]] const std::string& port() const noexcept;
    [[nodiscard]] const std::string& pathname() const noexcept;
    [[nodiscard]] const std::string& search() const noexcept;
    [[nodiscard]] const std::string& hash() const noexcept;

    // Whether any component uses a group with its own regular expression.
    [[nodiscard]] bool has_regexp_groups() const noexcept;

  private:
    explicit UrlPattern(std::shared_ptr<const url_pattern_detail::CompiledUrlPattern> compiled)
        : compiled_(std::move(compiled)) {}

    std::shared_ptr<const url_pattern_detail::CompiledUrlPattern> compiled_;
};

}  // namespace weft
