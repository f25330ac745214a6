#include "weft/core/utf8.hpp"

namespace weft {

Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t at) noexcept {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80U) return {1, true};
    std::size_t needed = 0;
    // The second byte's range narrows for the leads that could otherwise start an overlong
    // form (E0, F0), a surrogate (ED) or a value above U+10FFFF (F4).
    unsigned char lower = 0x80U;
    unsigned char upper = 0xBFU;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        needed = 1;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        needed = 2;
        if (lead == 0xE0U) lower = 0xA0U;
        if (lead == 0xEDU) upper = 0x9FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        needed = 3;
        if (lead == 0xF0U) lower = 0x90U;
        if (lead == 0xF4U) upper = 0x8FU;
    } else {
        return {1, false};
    }
    for (std::size_t k = 1; k <= needed; ++k) {
        if (at + k >= text.size()) return {k, false};
        const auto byte = static_cast<unsigned char>(text[at + k]);
        if (byte < lower || byte > upper) return {k, false};
        lower = 0x80U;
        upper = 0xBFU;
    }
    return {needed + 1, true};
}

bool is_valid_utf8(std::string_view text) noexcept {
    std::size_t at = 0;
    while (at < text.size()) {
        // ASCII runs are the common case in URLs and arguments; skip them without the table.
        if (static_cast<unsigned char>(text[at]) < 0x80U) {
            ++at;
            continue;
        }
        const Utf8Sequence sequence = utf8_sequence_at(text, at);
        if (!sequence.valid) return false;
        at += sequence.length;
    }
    return true;
}

std::string replace_invalid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Sequence sequence = utf8_sequence_at(text, at);
        if (sequence.valid) {
            out.append(text.substr(at, sequence.length));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        at += sequence.length;
    }
    return out;
}

}  // namespace weft
