#include "weft/url/percent_encode.hpp"

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "weft/core/hex.hpp"

namespace weft {
namespace {

constexpr std::uint8_t bit(EncodeSet set) {
    return static_cast<std::uint8_t>(1U << static_cast<unsigned>(set));
}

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

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) noexcept {
    return (kTable[byte] & bit(set)) != 0;
}

namespace {

#if defined(__SSE2__)
// The first index from `i` of a byte in `set`, sixteen bytes at a time for the sets the
// parser uses on long components; falls back to the table for the rest and for the tail.
std::size_t find_encoded(std::string_view input, std::size_t i, EncodeSet set,
                         std::uint8_t mask) noexcept {
    const auto* data = input.data();
    if (set <= EncodeSet::Path) {
        // Signed bytes: everything from 0x80 up is negative, so one "less than" finds the
        // C0 controls (and the space, for all but the C0 control set) and non-ASCII.
        const __m128i below = _mm_set1_epi8(set == EncodeSet::C0Control ? 0x20 : 0x21);
        const __m128i del = _mm_set1_epi8(0x7F);
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i hash = _mm_set1_epi8('#');
        const __m128i less = _mm_set1_epi8('<');
        const __m128i greater = _mm_set1_epi8('>');
        const __m128i backtick = _mm_set1_epi8('`');
        const __m128i apostrophe = _mm_set1_epi8('\'');
        const __m128i question = _mm_set1_epi8('?');
        const __m128i caret = _mm_set1_epi8('^');
        const __m128i open_brace = _mm_set1_epi8('{');
        const __m128i close_brace = _mm_set1_epi8('}');
        while (i + 16 <= input.size()) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            __m128i hit = _mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, del));
            if (set != EncodeSet::C0Control) {
                hit = _mm_or_si128(hit,
                                   _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, less)));
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, greater));
                if (set == EncodeSet::Fragment) {
                    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, backtick));
                } else {
                    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, hash));
                    if (set == EncodeSet::SpecialQuery)
                        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, apostrophe));
                    if (set == EncodeSet::Path) {
                        hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, question),
                                                             _mm_cmpeq_epi8(v, caret)));
                        hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, backtick),
                                                             _mm_cmpeq_epi8(v, open_brace)));
                        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, close_brace));
                    }
                }
            }
            const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit));
            if (bits != 0) return i + static_cast<std::size_t>(__builtin_ctz(bits));
            i += 16;
        }
    }
    while (i < input.size() && (kTable[static_cast<unsigned char>(data[i])] & mask) == 0) ++i;
    return i;
}
#else
std::size_t find_encoded(std::string_view input, std::size_t i, EncodeSet,
                         std::uint8_t mask) noexcept {
    while (i < input.size() && (kTable[static_cast<unsigned char>(input[i])] & mask) == 0) ++i;
    return i;
}
#endif

}  // namespace

void percent_encode_append(std::string& out, std::string_view input, EncodeSet set,
                           bool space_as_plus) {
    const std::uint8_t mask = bit(set);
    std::size_t run = 0;  // start of the pending run of bytes that need no encoding
    while (true) {
        const std::size_t i = find_encoded(input, run, set, mask);
        out.append(input.substr(run, i - run));
        if (i == input.size()) break;
        const auto byte = static_cast<unsigned char>(input[i]);
        run = i + 1;
        if (space_as_plus && byte == ' ') {
            out.push_back('+');
            continue;
        }
        out.push_back('%');
        append_hex_byte(out, byte, HexCase::Upper);
    }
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
            const int hi = hex_digit_value(input[i + 1]);
            const int lo = hex_digit_value(input[i + 2]);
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
