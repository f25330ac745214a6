#pragma once

// Checks a minisign signature of some data against a public key.

#include <cstdint>
#include <span>

#include "weft/core/error.hpp"
#include "weft/minisign/public_key.hpp"
#include "weft/minisign/signature.hpp"

namespace weft::minisign {

// Succeeds only when the signature names the key's id, its Ed25519 signature holds over
// `data` (or over the data's BLAKE2b-512 hash for the prehashed form), and its global
// signature holds over the signature and the trusted comment. The error says which failed.
Result<void> verify(const PublicKey& key, const Signature& signature,
                    std::span<const std::uint8_t> data);

}  // namespace weft::minisign
