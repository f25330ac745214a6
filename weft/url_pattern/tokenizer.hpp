#pragma once

// The URL Pattern Standard's pattern-string tokenizer. Positions are byte offsets into the
// UTF-8 input; token values are views into it, so the input must outlive the token list.

#include <cstddef>
#include <string_view>
#include <vector>

#include "weft/core/error.hpp"

namespace weft::url_pattern_detail {

enum class TokenType {
    open,
    close,
    regexp,
    name,
    character,
    escaped_character,
    other_modifier,
    asterisk,
    end,
    invalid_character,
};

struct Token {
    TokenType type = TokenType::invalid_character;
    std::size_t index = 0;  // byte offset of the token's first code point
    std::string_view value;
};

enum class TokenizePolicy { strict, lenient };

// Strict policy fails on the first tokenizing error; lenient turns it into an
// invalid_character token. The last token is always of type end.
[[nodiscard]] Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

}  // namespace weft::url_pattern_detail
