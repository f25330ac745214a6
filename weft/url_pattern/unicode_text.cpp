/*
 * Decodes, encodes and repairs UTF-8 one code point at a time, and classifies code points as
 * identifier characters. Well-formedness comes from utf8_sequence_at, and both decode_utf8 and
 * sanitise_utf8 treat a malformed sequence as U+FFFD. The identifier tests answer ASCII directly.
 * Other code points go through two lazily compiled PCRE2 property expressions, one match per
 * query.
 */
#include "weft/url_pattern/unicode_text.hpp"

#include "weft/core/utf8.hpp"
#include "weft/url_pattern/pcre2_regex.hpp"

namespace weft::url_pattern_detail {

namespace {

[[nodiscard]] bool is_continuation(unsigned char byte) noexcept {
    return (byte & 0xC0U) == 0x80U;
}

// Length of the well-formed sequence at `at`, or 0 when it is malformed.
[[nodiscard]] std::size_t valid_sequence_length(std::string_view text, std::size_t at) noexcept {
    const Utf8Sequence sequence = utf8_sequence_at(text, at);
    return sequence.valid ? sequence.length : 0;
}

}  // namespace

// Example: bytes C3 A9 have length 2 and decode to (0x03 << 6) | 0x29 = U+00E9. Length 0 falls to
// the default, so callers always advance by at least one byte.
DecodedCodePoint decode_utf8(std::string_view text, std::size_t at) noexcept {
    const std::size_t length = valid_sequence_length(text, at);
    const auto b0 = static_cast<unsigned char>(text[at]);
    auto tail = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[at + i]) & 0x3FU);
    };
    switch (length) {
        case 1:
            return {b0, 1};
        case 2:
            return {(static_cast<char32_t>(b0 & 0x1FU) << 6U) | tail(1), 2};
        case 3:
            return {(static_cast<char32_t>(b0 & 0x0FU) << 12U) | (tail(1) << 6U) | tail(2), 3};
        case 4:
            return {(static_cast<char32_t>(b0 & 0x07U) << 18U) | (tail(1) << 12U) |
                        (tail(2) << 6U) | tail(3),
                    4};
        default:
            return {replacement_character, 1};
    }
}

// The byte count follows from the value; U+FFFD, for instance, gives EF BF BD.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80U) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800U) {
        out.push_back(static_cast<char>(0xC0U | (cp >> 6U)));
        out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
    } else if (cp < 0x10000U) {
        out.push_back(static_cast<char>(0xE0U | (cp >> 12U)));
        out.push_back(static_cast<char>(0x80U | ((cp >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
    } else {
        out.push_back(static_cast<char>(0xF0U | (cp >> 18U)));
        out.push_back(static_cast<char>(0x80U | ((cp >> 12U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | ((cp >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
    }
}

std::string sanitise_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = valid_sequence_length(text, at);
        if (length != 0) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        // One U+FFFD per maximal ill-formed prefix: skip the lead byte and any continuation
        // bytes that could have belonged to it.
        append_utf8(out, replacement_character);
        // Example: E2 82 41 yields U+FFFD then "A". E2 starts no valid sequence, 82 is a
        // continuation byte and is skipped, and 41 is valid.
        ++at;
        while (at < text.size() && is_continuation(static_cast<unsigned char>(text[at])) &&
               valid_sequence_length(text, at) == 0) {
            ++at;
        }
    }
    return out;
}

namespace {

// The identifier properties come from PCRE2's Unicode tables, so that they follow the same
// Unicode version as the rest of the matching.
[[nodiscard]] bool has_property(const Pcre2Regex& regex, char32_t cp) {
    // Encodes the single code point and matches it against an expression anchored at both ends, so
    // the property must hold for that one code point.
    std::string text;
    append_utf8(text, cp);
    return regex.matches(text);
}

const Pcre2Regex& id_start_regex() {
    // Compiled once on first use; the language initialises a function-local static only once, even
    // with concurrent callers.
    static const Pcre2Regex regex = *Pcre2Regex::compile(R"(^\p{ID_Start}$)", false);
    return regex;
}

const Pcre2Regex& id_continue_regex() {
    static const Pcre2Regex regex = *Pcre2Regex::compile(R"(^\p{ID_Continue}$)", false);
    return regex;
}

[[nodiscard]] bool is_ascii_alpha(char32_t cp) noexcept {
    return (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z');
}

}  // namespace

bool is_identifier_start(char32_t cp) {
    if (cp < 0x80U) {
        return is_ascii_alpha(cp) || cp == U'$' || cp == U'_';
    }
    return has_property(id_start_regex(), cp);
}

bool is_identifier_part(char32_t cp) {
    if (cp < 0x80U) {
        return is_ascii_alpha(cp) || (cp >= U'0' && cp <= U'9') || cp == U'$' || cp == U'_';
    }
    // U+200C and U+200D are admitted explicitly, as ECMAScript IdentifierPart does, whatever
    // ID_Continue says about them.
    if (cp == 0x200CU || cp == 0x200DU) {
        return true;
    }
    return has_property(id_continue_regex(), cp);
}

}  // namespace weft::url_pattern_detail
