/*
 * Compiles one component's pattern string and matches text against it. compile parses the string
 * into parts and generates the ECMAScript expression with its group names. It then keeps either a
 * literal found by literal_form or a PCRE2 expression translated from the generated source, and
 * fills in the pattern string and the regexp-group flag in both cases. matches and exec branch on
 * kind_, and exec pairs each group name with its captured text.
 */
#include "weft/url_pattern/component.hpp"

#include "weft/core/ascii.hpp"
#include "weft/url_pattern/ecmascript_regexp.hpp"
#include "weft/url_pattern/pattern_string_generator.hpp"
#include "weft/url_pattern/regexp_generator.hpp"

namespace weft::url_pattern_detail {

bool contains_line_terminator(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            return true;
        }
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
        if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            return true;
        }
    }
    return false;
}

namespace {

// Recognises part lists that need no regular expression: fixed text only, or fixed text
// and one closing unmodified full wildcard. Case-insensitive matching of letters (which
// includes the Kelvin sign and the long s) is left to PCRE2.
[[nodiscard]] std::optional<std::pair<Component::Kind, std::string>> literal_form(
    const PartList& parts, const PatternOptions& options) {
    // Fixed text is concatenated in order. For a fixed "/foo/" followed by a full wildcard with
    // empty prefix and suffix, the result is literal_wildcard with "/foo/"; any modifier, or any
    // other part type, needs the regular expression.
    std::string literal;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        if (part.modifier != PartModifier::none) {
            return std::nullopt;
        }
        if (part.type == PartType::fixed_text) {
            literal += part.value;
            continue;
        }
        // The wildcard must be the last part, so nothing has to be matched after it; its prefix is
        // plain text and so joins the literal.
        if (part.type == PartType::full_wildcard && i + 1 == parts.size() && part.suffix.empty()) {
            literal += part.prefix;
            // With ignore_case, ASCII letters would need case-insensitive comparison, so such text
            // goes through PCRE2 instead.
            if (options.ignore_case && contains_ascii_alpha(literal)) {
                return std::nullopt;
            }
            return std::pair{Component::Kind::literal_wildcard, std::move(literal)};
        }
        return std::nullopt;
    }
    if (options.ignore_case && contains_ascii_alpha(literal)) {
        return std::nullopt;
    }
    return std::pair{Component::Kind::exact, std::move(literal)};
}

}  // namespace

Result<Component> Component::compile(std::string_view input, EncodingCallback encoding_callback,
                                     const PatternOptions& options) {
    auto parts = parse_pattern_string(input, options, encoding_callback);
    if (!parts) {
        return std::unexpected(parts.error());
    }
    // The expression is generated even for the literal kinds, because group_names_ comes from it
    // and exec's literal_wildcard branch reads its first name.
    GeneratedRegexp generated = generate_regular_expression(*parts, options);
    Component component;
    if (auto literal = literal_form(*parts, options)) {
        component.kind_ = literal->first;
        component.literal_ = std::move(literal->second);
    } else {
        auto translated = translate_ecmascript_regexp(generated.source, options.ignore_case);
        if (!translated) {
            return std::unexpected(translated.error());
        }
        // The translator's group count is handed to the PCRE2 wrapper along with the case flag.
        auto regex =
            Pcre2Regex::compile(translated->pattern, options.ignore_case, translated->group_count);
        if (!regex) {
            return std::unexpected(regex.error());
        }
        component.kind_ = Kind::regex;
        component.regex_ = std::move(*regex);
    }
    component.pattern_string_ = generate_pattern_string(*parts, options);
    component.group_names_ = std::move(generated.names);
    for (const Part& part : *parts) {
        if (part.type == PartType::regexp) {
            component.has_regexp_groups_ = true;
        }
    }
    return component;
}

bool Component::matches(std::string_view input) const {
    switch (kind_) {
        case Kind::exact:
            return input == literal_;
        case Kind::literal_wildcard:
            // starts_with fails on input shorter than the literal, so substr is only reached with
            // an offset inside the input.
            return input.starts_with(literal_) &&
                   !contains_line_terminator(input.substr(literal_.size()));
        case Kind::regex:
            break;
    }
    return regex_->matches(input);
}

std::optional<UrlPatternComponentResult> Component::exec(std::string_view input) const {
    UrlPatternComponentResult result;
    result.input = input;
    switch (kind_) {
        case Kind::exact:
            if (input != literal_) {
                return std::nullopt;
            }
            return result;
        case Kind::literal_wildcard:
            if (!matches(input)) {
                return std::nullopt;
            }
            // The captured value is everything after the literal: with literal "/foo/" and input
            // "/foo/bar", the group gets "bar".
            result.groups.emplace_back(group_names_.front(),
                                       std::string(input.substr(literal_.size())));
            return result;
        case Kind::regex:
            break;
    }
    std::vector<std::optional<std::string_view>> groups;
    if (!regex_->match(input, groups)) {
        return std::nullopt;
    }
    // Group i of the pattern is capture i + 1, counted as the standard counts them, even
    // where a custom regexp before it has groups of its own.
    result.groups.reserve(group_names_.size());
    for (std::size_t i = 0; i < group_names_.size(); ++i) {
        std::optional<std::string> value;
        // Captures that the match left unset, or that lie beyond those returned, become nullopt
        // rather than empty text.
        if (i < groups.size() && groups[i]) {
            value = std::string(*groups[i]);
        }
        result.groups.emplace_back(group_names_[i], std::move(value));
    }
    return result;
}

bool matches_special_scheme(const Component& protocol) {
    // The compiled protocol pattern is tested against each special scheme in turn; a pattern such
    // as "http{s}?" matches "http" and so returns true.
    for (const std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
        if (protocol.matches(scheme)) {
            return true;
        }
    }
    return false;
}

}  // namespace weft::url_pattern_detail
