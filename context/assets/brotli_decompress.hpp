#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tovra {

// The contents of `stream`, which must be exactly one complete Brotli stream (RFC 7932), in a
// new buffer owned by the caller; nothing when it is malformed, ends early or is followed by
// further bytes. Never a partial file.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decompress_brotli_stream(
    std::span<const std::uint8_t> stream);

}  // namespace tovra
