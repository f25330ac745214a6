#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "weft/core/error.hpp"

namespace tovra::indexer {

// "'sha256-" + the standard Base64 (RFC 4648, padded) of the SHA-256 digest + "'": the form a
// content-security policy's script-src takes. 53 characters.
[[nodiscard]] weft::Result<std::string> script_hash_text(std::span<const std::uint8_t> contents);

}  // namespace tovra::indexer
