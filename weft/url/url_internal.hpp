#pragma once

// Pieces shared by the URL parser, the URL record and the host parser; not part of the
// public interface.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "weft/url/url.hpp"

namespace weft {

// Bit 0: forbidden host code point; bit 1: forbidden domain code point.
inline constexpr std::array<std::uint8_t, 256> kForbiddenCodePoints = [] {
    std::array<std::uint8_t, 256> table{};
    for (char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17))
        table[static_cast<unsigned char>(c)] = 3;
    for (unsigned c = 0; c <= 0x1F; ++c) table[c] |= 2;
    table['%'] |= 2;
    table[0x7F] |= 2;
    return table;
}();

inline bool forbidden_host(char c) noexcept {
    return (kForbiddenCodePoints[static_cast<unsigned char>(c)] & 1) != 0;
}
inline bool forbidden_domain(char c) noexcept {
    return (kForbiddenCodePoints[static_cast<unsigned char>(c)] & 2) != 0;
}

// The first segment of a URL's list path ("" when the path is empty).
[[nodiscard]] std::string_view first_path_segment(const Url& url) noexcept;

[[nodiscard]] Result<Url> parse_url(std::string_view input, const Url* base);
[[nodiscard]] Result<void> parse_url_with_override(std::string_view input, Url& url,
                                                   UrlParserState state_override);

}  // namespace weft
