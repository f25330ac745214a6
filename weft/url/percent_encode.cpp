#include "weft/url/percent_encode.hpp"

#include <array>
#include <cstdint>

namespace weft {
namespace {

constexpr std::uint8_t bit(EncodeSet set) { return static_cast<std::uint8_t>(1U << static_cast<unsigned>(set)); }

// One byte per character: bit n set when the character is in encode set n.
constexpr std::array<std::uint8_t, 256> make_table() {
    std::array<std::uint8_t, 256> table{};
    // Marks `chars` as members of every set from `first` to `last`.
    auto add = [&table](std::string_view chars, EncodeSet first, EncodeSet last) {
        for (char ch : chars) {
            const auto index = static_cast<unsigned char>(ch);
            for (auto s = static_cast<unsigned>(first); s <= static_cast<unsigned>(last); ++s) {
                table[index] = static_cast<std::uint8_t>(table[index] | (1U << s));
            }
        }
    };
    for (unsigned c = 0; c < 256; ++c) {
        if (c < 0x20 || c > 0x7E) table[c] = 0xFF;
    }
    constexpr auto all = EncodeSet::FormUrlencoded;
    add(" \"<>", EncodeSet::Fragment, all);
    add("`", EncodeSet::Fragment, EncodeSet::Fragment);
    add("#", EncodeSet::Query, all);
    // "'" is only in the special-query set and the form set, not in the sets in between.
    add("'", EncodeSet::SpecialQuery, EncodeSet::SpecialQuery);
    add("?^`{}", EncodeSet::Path, all);
    add("/:;=@[\\]|", EncodeSet::Userinfo, all);
    add("$%&+,", EncodeSet::Component, all);
    add("!'()~", EncodeSet::FormUrlencoded, all);
    return table;
}

constexpr auto kTable = make_table();
constexpr char kHex[] = "0123456789ABCDEF";

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) noexcept {
    return (kTable[byte] & bit(set)) != 0;
}

void percent_encode_append(std::string& out, std::string_view input, EncodeSet set,
                           bool space_as_plus) {
    const std::uint8_t mask = bit(set);
    std::size_t run = 0;  // start of the pending run of bytes that need no encoding
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto byte = static_cast<unsigned char>(input[i]);
        if ((kTable[byte] & mask) == 0) continue;
        out.append(input.substr(run, i - run));
        run = i + 1;
        if (space_as_plus && byte == ' ') {
            out.push_back('+');
            continue;
        }
        const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
        out.append(encoded, 3);
    }
    out.append(input.substr(run));
}

std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus) {
    std::string out;
    out.reserve(input.size());
    percent_encode_append(out, input, set, space_as_plus);
    return out;
}

std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size()) {
            const int hi = hex_value(input[i + 1]);
            const int lo = hex_value(input[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(input[i]);
    }
    return out;
}

}  // namespace weft
