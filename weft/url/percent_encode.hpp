#pragma once

// Percent-encoding and -decoding with the URL Standard's named percent-encode sets.
// Input and output are UTF-8; every byte outside ASCII is in every set, so encoding a
// UTF-8 string byte by byte equals UTF-8 percent-encoding its code points.

#include <string>
#include <string_view>

namespace weft {

// The percent-encode sets of the URL Standard, each a superset of the one before it
// except where noted.
enum class EncodeSet {
    C0Control,       // C0 controls and every code point above U+007E
    Fragment,        // C0 control + space " < > `
    Query,           // C0 control + space " # < >
    SpecialQuery,    // query + '
    Path,            // query + ? ^ ` { }
    Userinfo,        // path + / : ; = @ [ \ ] |
    Component,       // userinfo + $ % & + ,
    FormUrlencoded,  // component + ! ' ( ) ~
};

// True when `byte` must be encoded under `set`.
[[nodiscard]] bool in_encode_set(unsigned char byte, EncodeSet set) noexcept;

// Appends `input` to `out`, percent-encoding every byte in `set`. With `space_as_plus`
// (only meaningful for FormUrlencoded) a space becomes "+".
void percent_encode_append(std::string& out, std::string_view input, EncodeSet set,
                           bool space_as_plus = false);

[[nodiscard]] std::string percent_encode(std::string_view input, EncodeSet set,
                                         bool space_as_plus = false);

// Percent-decodes bytes: "%" followed by two hex digits becomes that byte, anything else
// is copied unchanged. The result may not be valid UTF-8.
[[nodiscard]] std::string percent_decode(std::string_view input);

}  // namespace weft
