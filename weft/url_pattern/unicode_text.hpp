#pragma once

// Code point level helpers over UTF-8 text, for the pattern tokenizer and the regular
// expression translator. Nothing here allocates except sanitise_utf8.

#include <cstddef>
#include <string>
#include <string_view>

namespace weft::url_pattern_detail {

struct DecodedCodePoint {
    char32_t code_point;
    std::size_t length;  // bytes consumed, at least 1
};

inline constexpr char32_t replacement_character = 0xFFFD;

// Decodes the code point starting at byte offset `at` (< text.size()). A malformed sequence
// decodes as U+FFFD of length 1; callers pass sanitised text, so this only guards.
[[nodiscard]] DecodedCodePoint decode_utf8(std::string_view text, std::size_t at) noexcept;

// Appends the UTF-8 form of `code_point`.
void append_utf8(std::string& out, char32_t code_point);

// Replaces every maximal malformed subsequence with U+FFFD, the way a scalar value string
// conversion treats a lone surrogate. Valid text is returned unchanged.
[[nodiscard]] std::string sanitise_utf8(std::string_view text);

// ECMAScript IdentifierStart / IdentifierPart, as used for group names.
[[nodiscard]] bool is_identifier_start(char32_t code_point);
[[nodiscard]] bool is_identifier_part(char32_t code_point);

}  // namespace weft::url_pattern_detail
