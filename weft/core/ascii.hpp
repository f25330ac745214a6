#pragma once

// ASCII letter case and classes, for the protocol texts (schemes, hosts, MIME extensions,
// percent escapes) whose case rules are ASCII-only whatever the locale says. Unlike
// <cctype>, these take any char, including negative ones, and never consult the locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace weft {

[[nodiscard]] constexpr bool is_ascii_upper(char c) noexcept {
    return c >= 'A' && c <= 'Z';
}
[[nodiscard]] constexpr bool is_ascii_lower(char c) noexcept {
    return c >= 'a' && c <= 'z';
}
[[nodiscard]] constexpr bool is_ascii_alpha(char c) noexcept {
    return is_ascii_upper(c) || is_ascii_lower(c);
}
[[nodiscard]] constexpr bool is_ascii_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}
[[nodiscard]] constexpr bool is_ascii_alphanumeric(char c) noexcept {
    return is_ascii_alpha(c) || is_ascii_digit(c);
}
[[nodiscard]] constexpr bool is_ascii_hex_digit(char c) noexcept {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Other bytes, UTF-8 ones included, pass unchanged.
[[nodiscard]] constexpr char ascii_lower(char c) noexcept {
    return is_ascii_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
[[nodiscard]] constexpr char ascii_upper(char c) noexcept {
    return is_ascii_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr void lower_ascii_in_place(std::string& text) noexcept {
    for (char& c : text) c = ascii_lower(c);
}
[[nodiscard]] inline std::string to_ascii_lower(std::string_view text) {
    std::string out(text);
    lower_ascii_in_place(out);
    return out;
}

[[nodiscard]] constexpr bool contains_ascii_alpha(std::string_view text) noexcept {
    for (const char c : text) {
        if (is_ascii_alpha(c)) return true;
    }
    return false;
}

[[nodiscard]] constexpr bool equals_ignoring_ascii_case(std::string_view a,
                                                        std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

}  // namespace weft
