#pragma once

// A minisign signature, from the Base64 text of a whole .minisig file as a release document
// carries it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "weft/core/error.hpp"

namespace weft::minisign {

enum class Algorithm : std::uint8_t {
    // "Ed": Ed25519 over the data itself (minisign's legacy form, `-l`).
    Plain,
    // "ED": Ed25519 over the data's BLAKE2b-512 hash (minisign's default since 0.8).
    Prehashed,
};

struct Signature {
    Algorithm algorithm = Algorithm::Prehashed;
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    // The text after "untrusted comment: "; covered by nothing.
    std::string untrusted_comment;
    // The text after "trusted comment: "; covered by the global signature.
    std::string trusted_comment;
    // Ed25519 over `signature` followed by `trusted_comment`.
    std::array<std::uint8_t, 64> global_signature{};
};

Result<Signature> decode_signature(std::string_view text);

}  // namespace weft::minisign
