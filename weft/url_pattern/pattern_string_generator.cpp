/*
 * Writes a part list back as pattern syntax. Each part is rendered with a look at its neighbours,
 * and fixed text is escaped by escape_pattern_string. "{...}" is added only where the output would
 * otherwise parse back into different parts. The identifier test from unicode_text decides when
 * following text would run into a group name.
 */
#include "weft/url_pattern/pattern_string_generator.hpp"

#include "weft/url_pattern/unicode_text.hpp"

namespace weft::url_pattern_detail {

// Works byte by byte, so the bytes of a UTF-8 multibyte sequence never equal a syntax character
// and pass through unchanged; "a+b" becomes "a\+b".
std::string escape_pattern_string(std::string_view input) {
    std::string result;
    result.reserve(input.size());
    for (const char c : input) {
        switch (c) {
            case '+':
            case '*':
            case '?':
            case ':':
            case '{':
            case '}':
            case '(':
            case ')':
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

namespace {

[[nodiscard]] bool is_ascii_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

[[nodiscard]] bool starts_with_name_code_point(std::string_view text) {
    return !text.empty() && is_identifier_part(decode_utf8(text, 0).code_point);
}

// An empty tail never matches, so an empty prefix code point never forces grouping through this
// test.
[[nodiscard]] bool ends_with(std::string_view text, std::string_view tail) noexcept {
    return !tail.empty() && text.ends_with(tail);
}

}  // namespace

std::string generate_pattern_string(const PartList& parts, const PatternOptions& options) {
    std::string result;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const Part& part = parts[index];
        const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
        const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
        if (part.type == PartType::fixed_text) {
            if (part.modifier == PartModifier::none) {
                result += escape_pattern_string(part.value);
                continue;
            }
            result += "{";
            result += escape_pattern_string(part.value);
            result += "}";
            result += modifier_to_string(part.modifier);
            continue;
        }
        // A name beginning with a digit is not written as ":name"; such a group is shown by its
        // expression alone.
        const bool custom_name = !part.name.empty() && !is_ascii_digit(part.name[0]);
        bool needs_grouping = !part.suffix.empty() ||
                              (!part.prefix.empty() && part.prefix != options.prefix_code_point);
        // Followed by fixed text "x", an ungrouped ":id" would read back as ":idx", so "{:id}x" is
        // written. Before a group whose name starts with a digit, ":id(...)" would hand that
        // expression to :id, so it is grouped too.
        if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
            part.modifier == PartModifier::none && next != nullptr && next->prefix.empty() &&
            next->suffix.empty()) {
            if (next->type == PartType::fixed_text) {
                needs_grouping = starts_with_name_code_point(next->value);
            } else {
                needs_grouping = !next->name.empty() && is_ascii_digit(next->name[0]);
            }
        }
        // A part with no prefix that follows text ending in the prefix code point, such as "/" in
        // pathnames, is grouped so that the "/" does not become its prefix on reparse.
        if (!needs_grouping && part.prefix.empty() && previous != nullptr &&
            previous->type == PartType::fixed_text &&
            ends_with(previous->value, options.prefix_code_point)) {
            needs_grouping = true;
        }
        if (needs_grouping) {
            result += "{";
        }
        result += escape_pattern_string(part.prefix);
        if (custom_name) {
            result += ":";
            result += part.name;
        }
        if (part.type == PartType::regexp) {
            result += "(";
            result += part.value;
            result += ")";
        } else if (part.type == PartType::segment_wildcard && !custom_name) {
            result += "(";
            result += segment_wildcard_regexp(options);
            result += ")";
        } else if (part.type == PartType::full_wildcard) {
            // A named wildcard, or one right after an ungrouped group with no modifier, is written
            // as "(.*)". In the second case a bare "*" would read as that group's modifier.
            if (!custom_name && (previous == nullptr || previous->type == PartType::fixed_text ||
                                 previous->modifier != PartModifier::none || needs_grouping ||
                                 !part.prefix.empty())) {
                result += "*";
            } else {
                result += "(";
                result += full_wildcard_regexp_value;
                result += ")";
            }
        }
        // A suffix starting with a name code point, as in "{:id\x}", gets a backslash so that it
        // does not extend the name.
        if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty() &&
            starts_with_name_code_point(part.suffix)) {
            result += "\\";
        }
        result += escape_pattern_string(part.suffix);
        if (needs_grouping) {
            result += "}";
        }
        result += modifier_to_string(part.modifier);
    }
    return result;
}

}  // namespace weft::url_pattern_detail
