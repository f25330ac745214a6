/*
 * Converts between bytes and Z85 text. Each 4-byte big-endian group becomes five base-85 digits,
 * most significant first. Decoding reverses this through a 256-entry table built at compile time
 * from the alphabet.
 */
#include "weft/bridge/z85.hpp"

#include <array>

namespace weft {

namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

constexpr std::array<std::int8_t, 256> make_decoder() {
    std::array<std::int8_t, 256> table{};
    // Every byte outside the alphabet maps to -1, so decoding rejects it.
    table.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr auto kDecoder = make_decoder();

}  // namespace

std::optional<std::string> z85_encode(std::span<const std::uint8_t> data) {
    if (data.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(data.size() / 4 * 5);
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t value = (std::uint32_t{data[i]} << 24) | (std::uint32_t{data[i + 1]} << 16) |
                              (std::uint32_t{data[i + 2]} << 8) | std::uint32_t{data[i + 3]};
        std::array<char, 5> chunk{};
        // Fills the chunk from its end, so the first character carries the highest digit; e.g. a
        // group of value 0 becomes five copies of the alphabet's first character.
        for (std::size_t j = 5; j-- > 0;) {
            chunk[j] = kAlphabet[value % 85];
            value /= 85;
        }
        out.append(chunk.data(), chunk.size());
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text) {
    if (text.size() % 5 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 5 * 4);
    for (std::size_t i = 0; i < text.size(); i += 5) {
        std::uint64_t value = 0;
        for (std::size_t j = 0; j < 5; ++j) {
            const std::int8_t digit = kDecoder[static_cast<unsigned char>(text[i + j])];
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 85 + static_cast<std::uint64_t>(digit);
        }
        // Five digits can reach 85^5 - 1, which is above 2^32 - 1, so a group that would overflow
        // four bytes is refused.
        if (value > 0xFFFFFFFFULL) {
            return std::nullopt;
        }
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    return out;
}

}  // namespace weft
