// Runs arbitrary bytes through the shared text helpers that every parser of outside input
// uses. Aborts when the UTF-8 validator and the replacement disagree, when the replacement
// leaves ill-formed text or changes valid text, when the sequence lengths do not tile the
// input, or when hex does not round-trip.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "weft/core/ascii.hpp"
#include "weft/core/hex.hpp"
#include "weft/core/utf8.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const bool valid = weft::is_valid_utf8(bytes);
    const std::string replaced = weft::replace_invalid_utf8(bytes);
    if (!weft::is_valid_utf8(replaced)) fail("replacement left ill-formed UTF-8");
    if (valid && replaced != bytes) fail("replacement changed valid UTF-8");
    if (!valid && replaced == bytes) fail("validator refused text the replacement kept");

    std::size_t at = 0;
    bool all_valid = true;
    while (at < bytes.size()) {
        const weft::Utf8Sequence sequence = weft::utf8_sequence_at(bytes, at);
        if (sequence.length == 0 || sequence.length > 4 || at + sequence.length > bytes.size()) {
            fail("sequence length out of range");
        }
        all_valid = all_valid && sequence.valid;
        at += sequence.length;
    }
    if (all_valid != valid) fail("sequences and validator disagree");

    const std::string encoded =
        weft::hex_encode(bytes, size % 2 == 0 ? weft::HexCase::Lower : weft::HexCase::Upper);
    if (weft::hex_decode(encoded) != std::string(bytes)) fail("hex does not round-trip");
    if (const auto decoded = weft::hex_decode(bytes)) {
        if (!weft::equals_ignoring_ascii_case(weft::hex_encode(*decoded), bytes)) {
            fail("decoded hex does not encode back");
        }
    }
    if (!weft::equals_ignoring_ascii_case(weft::to_ascii_lower(bytes), bytes)) {
        fail("lower-casing is not case-insensitively equal");
    }
    return 0;
}
