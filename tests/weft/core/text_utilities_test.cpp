// The shared text helpers every parser of outside input leans on: strict UTF-8 (with the
// Encoding Standard's replacement), hex both ways, ASCII case and join.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "weft/core/ascii.hpp"
#include "weft/core/hex.hpp"
#include "weft/core/join.hpp"
#include "weft/core/json_depth.hpp"
#include "weft/core/utf8.hpp"

namespace weft {
namespace {

using namespace std::string_view_literals;

struct Utf8Case {
    std::string_view bytes;
    bool valid;
    std::string_view replaced;  // what replace_invalid_utf8 gives
};

// The edges of RFC 3629's table: each lead's narrowed second-byte range, both ends of it,
// truncation, and the maximal-prefix rule (one U+FFFD per ill-formed prefix, not per byte).
TEST(Utf8, ValidatesAndReplacesAtEveryEdgeOfTheTable) {
    constexpr std::string_view kFffd = "\xEF\xBF\xBD";
    const std::vector<Utf8Case> cases = {
        {""sv, true, ""sv},
        {"plain ascii \x7F"sv, true, "plain ascii \x7F"sv},
        {"\0inside\0"sv, true, "\0inside\0"sv},
        {"\xC2\x80"sv, true, "\xC2\x80"sv},                   // U+0080
        {"\xDF\xBF"sv, true, "\xDF\xBF"sv},                   // U+07FF
        {"\xE0\xA0\x80"sv, true, "\xE0\xA0\x80"sv},           // U+0800
        {"\xED\x9F\xBF"sv, true, "\xED\x9F\xBF"sv},           // U+D7FF
        {"\xEE\x80\x80"sv, true, "\xEE\x80\x80"sv},           // U+E000
        {"\xF0\x90\x80\x80"sv, true, "\xF0\x90\x80\x80"sv},   // U+10000
        {"\xF4\x8F\xBF\xBF"sv, true, "\xF4\x8F\xBF\xBF"sv},   // U+10FFFF
        {"\xC0\x80"sv, false, "\xEF\xBF\xBD\xEF\xBF\xBD"sv},  // overlong NUL
        {"\xC1\xBF"sv, false, "\xEF\xBF\xBD\xEF\xBF\xBD"sv},
        {"\xE0\x9F\xBF"sv, false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},  // overlong
        {"\xED\xA0\x80"sv, false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},  // U+D800
        {"\xED\xBF\xBF"sv, false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},  // U+DFFF
        {"\xF0\x8F\xBF\xBF"sv, false,
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},  // overlong
        {"\xF4\x90\x80\x80"sv, false,
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},  // above U+10FFFF
        {"\xF5\x80"sv, false, "\xEF\xBF\xBD\xEF\xBF\xBD"sv},
        {"\xFF"sv, false, kFffd},
        {"\x80"sv, false, kFffd},                   // lone continuation
        {"a\xE2\x82"sv, false, "a\xEF\xBF\xBD"sv},  // truncated: one prefix
        {"\xF0\x9F\x98"sv, false, kFffd},           // truncated four-byte form
        {"\xE2\x82z"sv, false, "\xEF\xBF\xBDz"sv},  // the stray byte is kept
        {"\xF0\x9F\x98\x80\xE2\x82\xAC"sv, true, "\xF0\x9F\x98\x80\xE2\x82\xAC"sv},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
        EXPECT_EQ(replace_invalid_utf8(c.bytes), c.replaced);
        EXPECT_TRUE(is_valid_utf8(replace_invalid_utf8(c.bytes)));
    }
}

TEST(Utf8, SequenceAtReportsLengthsMidText) {
    constexpr std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82";
    const std::array<std::pair<std::size_t, Utf8Sequence>, 5> expected = {{
        {0, {1, true}},
        {1, {2, true}},
        {3, {3, true}},
        {6, {4, true}},
        {10, {2, false}},
    }};
    for (const auto& [at, sequence] : expected) {
        const Utf8Sequence got = utf8_sequence_at(text, at);
        EXPECT_EQ(got.length, sequence.length) << "at " << at;
        EXPECT_EQ(got.valid, sequence.valid) << "at " << at;
    }
}

TEST(Hex, DigitsBothWaysInBothCases) {
    for (unsigned value = 0; value < 16; ++value) {
        EXPECT_EQ(hex_digit_value(hex_digit(value, HexCase::Lower)), static_cast<int>(value));
        EXPECT_EQ(hex_digit_value(hex_digit(value, HexCase::Upper)), static_cast<int>(value));
    }
    EXPECT_EQ(hex_digit(0xAB, HexCase::Upper), 'B');  // only the low nibble
    for (const char c : "gG/:@`\x80\xff "sv) EXPECT_EQ(hex_digit_value(c), -1) << int(c);

    std::string out;
    append_hex_byte(out, 0x0F, HexCase::Upper);
    append_hex_byte(out, 0xA0, HexCase::Lower);
    EXPECT_EQ(out, "0Fa0");

    const std::string all_bytes = [] {
        std::string bytes;
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
        return bytes;
    }();
    EXPECT_EQ(hex_decode(hex_encode(all_bytes)), all_bytes);
    EXPECT_EQ(hex_decode(hex_encode(all_bytes, HexCase::Upper)), all_bytes);
    EXPECT_EQ(hex_encode("\x00\xff"sv), "00ff");
    EXPECT_EQ(hex_decode("DeadBeef"), std::string("\xDE\xAD\xBE\xEF"));
    EXPECT_EQ(hex_decode(""), std::string());
    EXPECT_EQ(hex_decode("abc"), std::nullopt);  // odd length
    EXPECT_EQ(hex_decode("0g"), std::nullopt);
    EXPECT_EQ(hex_decode("+1"), std::nullopt);
}

TEST(Ascii, CaseChangesOnlyAsciiLetters) {
    // Bytes next to the letter ranges and UTF-8 bytes whose low seven bits are letters.
    EXPECT_EQ(to_ascii_lower("AZaz@[`{09\xC3\x89\xC1"), "azaz@[`{09\xC3\x89\xC1");
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<char>(b);
        const bool upper = b >= 'A' && b <= 'Z';
        const bool lower = b >= 'a' && b <= 'z';
        EXPECT_EQ(ascii_lower(c), upper ? static_cast<char>(b + 32) : c) << b;
        EXPECT_EQ(ascii_upper(c), lower ? static_cast<char>(b - 32) : c) << b;
        EXPECT_EQ(is_ascii_alpha(c), upper || lower) << b;
        EXPECT_EQ(is_ascii_hex_digit(c), hex_digit_value(c) >= 0) << b;
    }
    std::string text = "HTTPS://Example.COM";
    lower_ascii_in_place(text);
    EXPECT_EQ(text, "https://example.com");
    EXPECT_TRUE(contains_ascii_alpha("12x4"));
    EXPECT_FALSE(contains_ascii_alpha("12\xC3\xA9"));
}

TEST(Ascii, EqualsIgnoringCase) {
    EXPECT_TRUE(equals_ignoring_ascii_case("%2E%2e", "%2e%2E"));
    EXPECT_TRUE(equals_ignoring_ascii_case("", ""));
    EXPECT_FALSE(equals_ignoring_ascii_case("png", "pn"));
    // '@' and '`' differ from 'A' and 'a' by 1 and 32 bits apart: no false match on a bit
    // flip, and no match across UTF-8 bytes that only differ in the case bit.
    EXPECT_FALSE(equals_ignoring_ascii_case("@", "`"));
    EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\xA9", "\xC3\x89"));
    EXPECT_FALSE(equals_ignoring_ascii_case("[", "{"));
}

TEST(JsonDepth, CountsOpenArraysAndObjectsOutsideStrings) {
    struct Case {
        std::string_view text;
        std::size_t limit;
        bool within;
    };
    const std::array<Case, 8> cases{{
        {"1", 0, true},
        {"[]", 0, false},
        {"[]", 1, true},
        {R"({"a": [1, {"b": []}]})", 4, true},
        {R"({"a": [1, {"b": []}]})", 3, false},
        {R"(["[[[[", "{{{{"])", 1, true},
        {R"([""[[[[", "\", []])", 1, false},
        {"]]]]][", 1, true},
    }};
    for (const auto& c : cases) {
        EXPECT_EQ(json_nesting_within(c.text, c.limit), c.within) << c.text << " / " << c.limit;
    }
}

TEST(Join, ConcatAndSeparators) {
    EXPECT_EQ(concat({}), "");
    EXPECT_EQ(concat({"Command ", "x", " not allowed by ACL"}), "Command x not allowed by ACL");
    const std::vector<std::string> none;
    const std::vector<std::string> one = {"a"};
    const std::vector<std::string> three = {"a", "", "c"};
    EXPECT_EQ(join(none, ", "), "");
    EXPECT_EQ(join(one, ", "), "a");
    EXPECT_EQ(join(three, ", "), "a, , c");
    // A separator of NULs is kept whole, not cut at the first zero.
    EXPECT_EQ(join(three, "\0\0"sv), std::string("a\0\0\0\0c", 6));
    const std::array<std::string_view, 2> views = {"x", "y"};
    EXPECT_EQ(join(views, "/"), "x/y");
}

}  // namespace
}  // namespace weft
