// The two minisign decoders on arbitrary text (a release server chooses the signature), each
// also on the Base64 of the input so that the line structure inside is reached; whatever
// decodes is verified against a fixed key and must fail cleanly or hold.

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "weft/minisign/minisign.hpp"

namespace {

std::string base64(std::string_view bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();
    return text;
}

const weft::minisign::PublicKey& fixed_key() {
    static const weft::minisign::PublicKey key = [] {
        weft::minisign::PublicKey made;
        made.key_id = {1, 2, 3, 4, 5, 6, 7, 8};
        std::uint8_t secret[crypto_sign_SECRETKEYBYTES];
        if (sodium_init() < 0 || crypto_sign_keypair(made.key.data(), secret) != 0) {
            std::abort();
        }
        return made;
    }();
    return key;
}

void exercise(std::string_view text, std::span<const std::uint8_t> data) {
    if (auto signature = weft::minisign::decode_signature(text)) {
        // A signature under the fixed key's id reaches the Ed25519 check.
        signature->key_id = fixed_key().key_id;
        if (weft::minisign::verify(fixed_key(), *signature, data)) {
            std::abort();  // a forgery of a key nobody holds the secret of
        }
    }
    if (auto key = weft::minisign::decode_public_key(text)) {
        (void)weft::minisign::key_id_text(key->key_id);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    exercise(input, {data, size});
    exercise(base64(input), {data, size});
    return 0;
}
