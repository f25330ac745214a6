#pragma once

// The URL Standard's special schemes and their default ports.

#include <cstdint>
#include <optional>
#include <string_view>

namespace weft {

// "ftp", "file", "http", "https", "ws", "wss" (compared exactly: schemes are stored
// lowercased).
[[nodiscard]] bool is_special_scheme(std::string_view scheme) noexcept;

// 21, 80, 443, 80, 443 for ftp, http, https, ws, wss; nullopt for file and every
// non-special scheme.
[[nodiscard]] std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept;

}  // namespace weft
