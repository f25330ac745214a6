/*
 * Checks whether a byte string is well-formed UTF-8, and copies it with each ill-formed stretch
 * replaced by U+FFFD. Both functions walk the text through sequence_length, which judges one
 * sequence by its lead byte and by the allowed range of each following byte; replacement resumes
 * after the bytes that sequence_length reports as consumed.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "weft/url/url_internal.hpp"

namespace weft {
namespace {

// Length of the well-formed sequence at `i`, or 0 with `bad_length` set to the number of
// bytes the Encoding Standard's decoder consumes before emitting U+FFFD.
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad_length) noexcept {
    const auto b0 = static_cast<unsigned char>(s[i]);
    bad_length = 1;
    if (b0 < 0x80) return 1;
    std::size_t needed = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        needed = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        needed = 2;
        // Only the first continuation byte has a narrowed range. After E0 it must be at least A0,
        // which excludes overlong forms, and after ED it must be at most 9F, which excludes
        // surrogates; F0 and F4 do the same for overlong forms and for values above U+10FFFF.
        if (b0 == 0xE0) lower = 0xA0;
        if (b0 == 0xED) upper = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        needed = 3;
        if (b0 == 0xF0) lower = 0x90;
        if (b0 == 0xF4) upper = 0x8F;
    } else {
        return 0;
    }
    // A failure at continuation k reports k consumed bytes, the lead plus the k-1 good ones. For
    // E2 82 41, k is 2, so one U+FFFD replaces E2 82 and 41 is read next as ASCII.
    for (std::size_t k = 1; k <= needed; ++k) {
        if (i + k >= s.size()) {
            bad_length = k;
            return 0;
        }
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < lower || b > upper) {
            bad_length = k;
            return 0;
        }
        lower = 0x80;
        upper = 0xBF;
    }
    return needed + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t bad = 0;
        const std::size_t length = sequence_length(bytes, i, bad);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string replace_invalid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t bad = 0;
        const std::size_t length = sequence_length(bytes, i, bad);
        if (length == 0) {
            out.append("\xEF\xBF\xBD");
            i += bad;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace weft
