/*
 * Checks a decoded Signature against a PublicKey in three steps and stops at the first one that
 * fails. The key ids must be equal, the Ed25519 signature must hold over the data or over its
 * BLAKE2b-512 digest, and the global signature must hold over the 64 signature bytes followed by
 * the trusted comment.
 */
#include "weft/minisign/verify.hpp"

#include <sodium.h>

#include <array>
#include <vector>

namespace weft::minisign {

Result<void> verify(const PublicKey& key, const Signature& signature,
                    std::span<const std::uint8_t> data) {
    // Thread-safe and idempotent; afterwards libsodium's functions are safe to call.
    if (sodium_init() < 0) {
        return fail("the signature cannot be checked: libsodium did not initialise");
    }
    // The ids are compared before any cryptography, so the error for a wrong key names both ids as
    // minisign prints them.
    if (signature.key_id != key.key_id) {
        return fail("the signature was made with another key (key id " +
                    key_id_text(signature.key_id) + ", the configured key is " +
                    key_id_text(key.key_id) + ")");
    }

    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    // `message` starts as the data itself; for the prehashed form it is pointed at `digest`, which
    // stays alive until the function returns.
    std::span<const std::uint8_t> message = data;
    if (signature.algorithm == Algorithm::Prehashed) {
        static_assert(crypto_generichash_BYTES_MAX == 64, "BLAKE2b-512");
        // Unkeyed (null key, length 0), with the full 64-byte output.
        if (crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr,
                               0) != 0) {
            return fail("the signature cannot be checked: hashing the data failed");
        }
        message = digest;
    }
    if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                    key.key.data()) != 0) {
        return fail("the signature does not match the data");
    }

    // The message is the 64 signature bytes, then the comment text without its prefix; a 10-byte
    // comment gives a 74-byte message.
    std::vector<std::uint8_t> signed_comment(signature.signature.begin(),
                                             signature.signature.end());
    signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(),
                          signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(),
                                    signed_comment.size(), key.key.data()) != 0) {
        return fail("the signature's trusted comment is not signed by the key");
    }
    return {};
}

}  // namespace weft::minisign
