/*
 * Builds the anchored ECMAScript source that matches a part list. Fixed text is escaped with
 * escape_regexp_string. Every other part becomes one capturing group, and its name is appended to
 * GeneratedRegexp::names in the same order. Wildcards take their expression from the options or
 * the full-wildcard constant, and a prefix and suffix sit in a non-capturing group around the
 * capture.
 */
#include "weft/url_pattern/regexp_generator.hpp"

namespace weft::url_pattern_detail {

// Works byte by byte like the pattern escaper, so non-ASCII bytes pass through; "/" is escaped as
// well.
std::string escape_regexp_string(std::string_view input) {
    std::string result;
    result.reserve(input.size());
    for (const char c : input) {
        switch (c) {
            case '.':
            case '+':
            case '*':
            case '?':
            case '^':
            case '$':
            case '{':
            case '}':
            case '(':
            case ')':
            case '[':
            case ']':
            case '|':
            case '/':
            case '\\':
                result.push_back('\\');
                break;
            default:
                break;
        }
        result.push_back(c);
    }
    return result;
}

GeneratedRegexp generate_regular_expression(const PartList& parts, const PatternOptions& options) {
    GeneratedRegexp generated;
    std::string& result = generated.source;
    // The "^" here and the "$" appended at the end make the expression match only the whole
    // component.
    result.push_back('^');
    for (const Part& part : parts) {
        if (part.type == PartType::fixed_text) {
            if (part.modifier == PartModifier::none) {
                result += escape_regexp_string(part.value);
            } else {
                result += "(?:";
                result += escape_regexp_string(part.value);
                result += ")";
                result += modifier_to_string(part.modifier);
            }
            continue;
        }
        generated.names.push_back(part.name);
        std::string regexp_value = part.value;
        if (part.type == PartType::segment_wildcard) {
            regexp_value = segment_wildcard_regexp(options);
        } else if (part.type == PartType::full_wildcard) {
            regexp_value = full_wildcard_regexp_value;
        }
        // A repeating group captures the whole run of repetitions, not only the last one, so its
        // modifier goes inside the capture.
        const bool repeating = part.modifier == PartModifier::zero_or_more ||
                               part.modifier == PartModifier::one_or_more;
        if (part.prefix.empty() && part.suffix.empty()) {
            if (!repeating) {
                result += "(";
                result += regexp_value;
                result += ")";
                result += modifier_to_string(part.modifier);
            } else {
                result += "((?:";
                result += regexp_value;
                result += ")";
                result += modifier_to_string(part.modifier);
                result += ")";
            }
            continue;
        }
        const std::string prefix = escape_regexp_string(part.prefix);
        const std::string suffix = escape_regexp_string(part.suffix);
        if (!repeating) {
            result += "(?:";
            result += prefix;
            result += "(";
            result += regexp_value;
            result += ")";
            result += suffix;
            result += ")";
            result += modifier_to_string(part.modifier);
            continue;
        }
        // The first repetition goes without the prefix and the last without the suffix.
        result += "(?:";
        // Example: prefix "/" with a one_or_more group of expression R gives
        // "(?:/((?:R)(?:/(?:R))*))", so "/a/b" captures "a/b".
        result += prefix;
        result += "((?:";
        result += regexp_value;
        result += ")(?:";
        result += suffix;
        result += prefix;
        result += "(?:";
        result += regexp_value;
        result += "))*)";
        result += suffix;
        result += ")";
        // Only zero_or_more makes the whole group optional. one_or_more needs no outer modifier
        // because the inner "*" already allows further repetitions.
        if (part.modifier == PartModifier::zero_or_more) {
            result += "?";
        }
    }
    result += "$";
    return generated;
}

}  // namespace weft::url_pattern_detail
