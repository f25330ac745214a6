#pragma once

// Hexadecimal digits: the nibble of one digit, one byte as two digits, and whole byte strings
// to and from hex. Both cases are read; which case is written is the caller's, since the
// formats differ (percent-encoding wants upper case, IPv6 and JSON escapes lower).

#include <optional>
#include <string>
#include <string_view>

namespace weft {

enum class HexCase { Lower, Upper };

// The value of one hex digit, or -1 for any other character.
[[nodiscard]] constexpr int hex_digit_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The digit of a nibble; only the low four bits are read.
[[nodiscard]] constexpr char hex_digit(unsigned nibble, HexCase letter_case) noexcept {
    constexpr std::string_view kLower = "0123456789abcdef";
    constexpr std::string_view kUpper = "0123456789ABCDEF";
    return (letter_case == HexCase::Upper ? kUpper : kLower)[nibble & 0xFU];
}

// Appends the two digits of one byte, high nibble first.
inline void append_hex_byte(std::string& out, unsigned char byte, HexCase letter_case) {
    out.push_back(hex_digit(byte >> 4U, letter_case));
    out.push_back(hex_digit(byte, letter_case));
}

[[nodiscard]] inline std::string hex_encode(std::string_view bytes,
                                            HexCase letter_case = HexCase::Lower) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) append_hex_byte(out, static_cast<unsigned char>(c), letter_case);
    return out;
}

// Nothing for an odd length or a character that is not a hex digit.
[[nodiscard]] inline std::optional<std::string> hex_decode(std::string_view digits) {
    if (digits.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hex_digit_value(digits[i]);
        const int low = hex_digit_value(digits[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>((high << 4) | low));
    }
    return out;
}

}  // namespace weft
