#pragma once

// Z85 (ZeroMQ RFC 32): binary to printable text, 5 characters per 4 bytes. Used for the
// per-launch IPC key, which has to travel inside a script as plain text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace weft {

// Encodes `data`, whose length must be a multiple of 4; nothing otherwise.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> data);
// Decodes `text`, whose length must be a multiple of 5; nothing for any other input.
std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text);

}  // namespace weft
