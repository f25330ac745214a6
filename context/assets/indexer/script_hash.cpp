/*
 * Builds a script's CSP hash source by running the SHA-256 digest through standard Base64 and
 * quoting the result.
 */
#include "context/assets/indexer/script_hash.hpp"

#include <sodium.h>

#include <array>

namespace tovra::indexer {

weft::Result<std::string> script_hash_text(std::span<const std::uint8_t> contents) {
    // sodium_init returns a negative value only on failure; repeated calls are allowed.
    if (sodium_init() < 0) {
        return weft::fail("libsodium cannot be initialised");
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), contents.data(), contents.size());
    // The size includes the terminating NUL: a 32-byte digest gives 44 characters plus one. With
    // the 9 characters of quoting, that makes 53.
    constexpr std::size_t kEncoded =
        sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL);
    std::array<char, kEncoded> base64{};
    sodium_bin2base64(base64.data(), base64.size(), digest.data(), digest.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(base64.data()) + "'";
}

}  // namespace tovra::indexer
