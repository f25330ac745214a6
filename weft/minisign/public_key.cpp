#include "weft/minisign/public_key.hpp"

#include <algorithm>
#include <optional>
#include <ranges>
#include <string>

#include "weft/core/hex.hpp"
#include "weft/minisign/base64.hpp"
#include "weft/minisign/text_lines.hpp"

namespace weft::minisign {

namespace {

constexpr std::size_t kKeyLineBytes = 2 + 8 + 32;

// The key line's bytes, or nothing when they are not an Ed25519 key.
std::optional<PublicKey> key_from_line(std::string_view line) {
    const auto bytes = detail::decode_base64(line);
    if (!bytes || bytes->size() != kKeyLineBytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
        return std::nullopt;
    }
    PublicKey key;
    std::copy_n(bytes->begin() + 2, key.key_id.size(), key.key_id.begin());
    std::copy_n(bytes->begin() + 10, key.key.size(), key.key.begin());
    return key;
}

}  // namespace

Result<PublicKey> decode_public_key(std::string_view text) {
    const auto outer = detail::decode_base64(text);
    if (!outer) {
        return fail("the public key is not valid Base64");
    }
    // The bare key line decodes to the key's own 42 bytes.
    if (outer->size() == kKeyLineBytes && (*outer)[0] == 'E' && (*outer)[1] == 'd') {
        if (auto key = key_from_line(text)) {
            return *key;
        }
    }
    const std::string_view file(reinterpret_cast<const char*>(outer->data()), outer->size());
    detail::TextLines lines(file);
    const auto comment = lines.next();
    if (!comment || !comment->starts_with(detail::kUntrustedCommentPrefix) ||
        comment->size() > detail::kMaxCommentLineBytes) {
        return fail("the public key file does not start with an untrusted comment line");
    }
    const auto line = lines.next();
    if (!line) {
        return fail("the public key file has no key line");
    }
    auto key = key_from_line(*line);
    if (!key) {
        return fail("the public key file's key line is not a minisign Ed25519 public key");
    }
    if (!lines.at_end()) {
        return fail("the public key file has text after its key line");
    }
    return *key;
}

std::string key_id_text(const std::array<std::uint8_t, 8>& key_id) {
    std::string text;
    for (const std::uint8_t byte : std::views::reverse(key_id)) {
        append_hex_byte(text, byte, HexCase::Upper);
    }
    // As minisign prints it (a 64-bit number in hex, without leading zeros), so that the id in
    // an error matches the one in the key file's comment.
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : text.substr(first);
}

}  // namespace weft::minisign
