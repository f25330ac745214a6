#pragma once

// Strict UTF-8 as RFC 3629 and the Encoding Standard's decoder accept it: no overlong forms,
// no surrogates, nothing above U+10FFFF. Every parser of outside text (URLs, patterns,
// second-launch messages) decides well-formedness here, so that they cannot disagree.

#include <cstddef>
#include <string>
#include <string_view>

namespace weft {

struct Utf8Sequence {
    // Bytes of the sequence at the offset: all of it when well formed; otherwise the maximal
    // ill-formed prefix (at least 1), the bytes a decoder replaces with one U+FFFD.
    std::size_t length;
    bool valid;
};

// The sequence starting at byte `at`, which must be < text.size().
[[nodiscard]] Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t at) noexcept;

[[nodiscard]] bool is_valid_utf8(std::string_view text) noexcept;

// Decodes as the Encoding Standard's UTF-8 decoder does and re-encodes: each maximal
// ill-formed prefix becomes one U+FFFD. Valid text comes back unchanged.
[[nodiscard]] std::string replace_invalid_utf8(std::string_view text);

}  // namespace weft
