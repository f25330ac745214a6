#pragma once

// Strict Base64 (RFC 4648, standard alphabet, with padding) for the minisign formats: no
// whitespace, no missing or extra padding, no stray bits in the last character.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace weft::minisign::detail {

// The decoded bytes, or nothing when `text` is not canonical Base64.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace weft::minisign::detail
