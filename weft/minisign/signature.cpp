/*
 * Decodes the Base64 text of a whole .minisig file into a Signature. The outer Base64 is decoded
 * to text, then TextLines walks four lines in a fixed order: untrusted comment, signature line,
 * trusted comment, global signature line. Each inner line goes through the same strict decoder and
 * must have an exact length. Anything after the fourth line other than blank lines is refused.
 */
#include "weft/minisign/signature.hpp"

#include <algorithm>

#include "weft/minisign/base64.hpp"
#include "weft/minisign/text_lines.hpp"

namespace weft::minisign {

namespace {

constexpr std::size_t kSignatureLineBytes = 2 + 8 + 64;

}  // namespace

Result<Signature> decode_signature(std::string_view text) {
    // Longer than the longest file minisign writes or reads: refused before decoding.
    constexpr std::size_t kMaxFileBytes = detail::kMaxCommentLineBytes + 104 +
                                          detail::kTrustedCommentPrefix.size() +
                                          detail::kMaxTrustedCommentBytes + 90;
    // The limit is checked on the encoded length: kMaxFileBytes bytes take ceil(kMaxFileBytes / 3)
    // * 4 characters. For example, 10 bytes give (10 + 2) / 3 * 4 = 16 characters, so a
    // 17-character text is refused without decoding.
    if (text.size() > (kMaxFileBytes + 2) / 3 * 4) {
        return fail("the signature is too long");
    }
    const auto outer = detail::decode_base64(text);
    if (!outer) {
        return fail("the signature is not valid Base64");
    }
    // The view points into `outer`, which lives until the function returns; both comments are
    // copied into strings, so the result keeps nothing that points into it.
    const std::string_view file(reinterpret_cast<const char*>(outer->data()), outer->size());
    detail::TextLines lines(file);
    Signature signature;

    const auto untrusted = lines.next();
    // This limit counts the whole line, prefix included; the trusted comment's limit below counts
    // only the text after its prefix.
    if (!untrusted || !untrusted->starts_with(detail::kUntrustedCommentPrefix) ||
        untrusted->size() > detail::kMaxCommentLineBytes) {
        return fail("the signature file does not start with an untrusted comment line");
    }
    signature.untrusted_comment = untrusted->substr(detail::kUntrustedCommentPrefix.size());

    const auto line = lines.next();
    if (!line) {
        return fail("the signature file has no signature line");
    }
    const auto bytes = detail::decode_base64(*line);
    if (!bytes || bytes->size() != kSignatureLineBytes) {
        return fail("the signature file's signature line is not a minisign signature");
    }
    // Only 'E' followed by 'd' or 'D' is accepted. Any other pair fails here, even when the line
    // has the right length.
    if ((*bytes)[0] != 'E' || ((*bytes)[1] != 'd' && (*bytes)[1] != 'D')) {
        return fail("the signature uses an unknown algorithm");
    }
    signature.algorithm = (*bytes)[1] == 'D' ? Algorithm::Prehashed : Algorithm::Plain;
    // The line is 2 + 8 + 64 = 74 bytes: bytes 2 to 9 are the key id and bytes 10 to 73 are the
    // signature.
    std::copy_n(bytes->begin() + 2, signature.key_id.size(), signature.key_id.begin());
    std::copy_n(bytes->begin() + 10, signature.signature.size(), signature.signature.begin());

    const auto trusted = lines.next();
    if (!trusted || !trusted->starts_with(detail::kTrustedCommentPrefix)) {
        return fail("the signature file has no trusted comment line");
    }
    const std::string_view comment = trusted->substr(detail::kTrustedCommentPrefix.size());
    if (comment.size() > detail::kMaxTrustedCommentBytes) {
        return fail("the signature file's trusted comment is too long");
    }
    signature.trusted_comment = comment;

    const auto global = lines.next();
    if (!global) {
        return fail("the signature file has no global signature line");
    }
    const auto global_bytes = detail::decode_base64(*global);
    // The line must decode to exactly 64 bytes.
    if (!global_bytes || global_bytes->size() != signature.global_signature.size()) {
        return fail("the signature file's global signature line is not a signature");
    }
    std::ranges::copy(*global_bytes, signature.global_signature.begin());

    // Trailing blank lines such as a final "\n\n" still count as the end.
    if (!lines.at_end()) {
        return fail("the signature file has text after its global signature");
    }
    return signature;
}

}  // namespace weft::minisign
