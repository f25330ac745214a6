#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "weft/core/error.hpp"

namespace tovra::indexer {

// The whole of `data` as one complete Brotli stream (RFC 7932) whose header declares the
// window exponent `window_bits`, even for empty input.
[[nodiscard]] weft::Result<std::vector<std::uint8_t>> compress_brotli(
    std::span<const std::uint8_t> data, int quality, int window_bits);

}  // namespace tovra::indexer
