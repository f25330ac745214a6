#pragma once

// A minisign public key: the key id and the Ed25519 key, from the updater's `pubkey` setting.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "weft/core/error.hpp"

namespace weft::minisign {

struct PublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// `text` is the Base64 of a whole minisign public-key file ("untrusted comment: …" line, then
// the key line), or the bare key line itself (Base64 of "Ed", the key id and the key).
Result<PublicKey> decode_public_key(std::string_view text);

// The key id as minisign prints it: the little-endian number in upper-case hexadecimal.
std::string key_id_text(const std::array<std::uint8_t, 8>& key_id);

}  // namespace weft::minisign
