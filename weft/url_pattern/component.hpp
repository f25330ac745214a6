#pragma once

// One compiled component of a URL pattern: its normalised pattern string, its group names
// and how it is matched. Components that are plain text, or plain text followed by a
// trailing "*", are matched by comparison; only the others carry a PCRE2 expression.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weft/core/error.hpp"
#include "weft/url_pattern/pattern_parser.hpp"
#include "weft/url_pattern/pcre2_regex.hpp"
#include "weft/url_pattern/url_pattern.hpp"

namespace weft::url_pattern_detail {

class Component {
  public:
    enum class Kind {
        exact,             // the input must equal literal_
        literal_wildcard,  // literal_ then anything without a line terminator
        regex,
    };

    // "compile a component": fails when the pattern, its fixed text or its regular
    // expression is invalid.
    static Result<Component> compile(std::string_view input, EncodingCallback encoding_callback,
                                     const PatternOptions& options);

    // Whether `input` is matched. `input` must be valid UTF-8.
    [[nodiscard]] bool matches(std::string_view input) const;

    // The same for text known to hold no line terminator, such as a parsed URL's
    // components: a trailing "*" then needs no look at the rest of the text.
    [[nodiscard]] bool matches_without_line_terminators(std::string_view input) const {
        if (kind_ == Kind::literal_wildcard) {
            return input.starts_with(literal_);
        }
        return matches(input);
    }

    // The match result of `input`, or nullopt when it does not match.
    [[nodiscard]] std::optional<UrlPatternComponentResult> exec(std::string_view input) const;

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    // Matches every input that has no line terminator ("*").
    [[nodiscard]] bool is_full_wildcard() const noexcept {
        return kind_ == Kind::literal_wildcard && literal_.empty();
    }
    // The text of an exact or literal_wildcard component.
    [[nodiscard]] const std::string& literal() const noexcept { return literal_; }

    [[nodiscard]] const std::string& pattern_string() const noexcept { return pattern_string_; }
    [[nodiscard]] bool has_regexp_groups() const noexcept { return has_regexp_groups_; }

  private:
    Component() = default;

    std::string pattern_string_;
    std::vector<std::string> group_names_;
    bool has_regexp_groups_ = false;
    Kind kind_ = Kind::exact;
    std::string literal_;
    std::optional<Pcre2Regex> regex_;
};

// Whether a line terminator of ECMAScript's "." (LF, CR, U+2028, U+2029) occurs in `text`.
[[nodiscard]] bool contains_line_terminator(std::string_view text) noexcept;

// "protocol component matches a special scheme".
[[nodiscard]] bool matches_special_scheme(const Component& protocol);

}  // namespace weft::url_pattern_detail
