/*
 * Builds one check's URL by plain text replacement on the endpoint's serialised form, then parses
 * the result again. Only the version is percent-encoded here; target, arch and bundle type go in
 * as given.
 */
#include "weft/plugins/updater/request_url.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace weft::plugins {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Resumes after the inserted text, so a replacement that contains `from` is never replaced
        // again.
        at += to.size();
    }
}

}  // namespace

std::string encode_version_for_url(std::string_view version) {
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(version.size());
    for (const char c : version) {
        const auto byte = static_cast<unsigned char>(c);
        // "+" is encoded too, so "1.0.0+build.5" becomes "1.0.0%2Bbuild.5"; each byte of a
        // multi-byte character becomes its own %XX.
        if (byte < 0x20 || byte == 0x7F || byte == '+' || byte > 0x7F) {
            out.push_back('%');
            out.push_back(kHex[byte >> 4U]);
            out.push_back(kHex[byte & 0x0FU]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

Result<Url> make_request_url(const Url& endpoint, const RequestUrlValues& values) {
    const std::string version = encode_version_for_url(values.current_version.to_string());
    // The encoded forms come first because the parser serialises braces as %7B and %7D; the plain
    // forms then catch any placeholders still spelled literally.
    const std::array<std::pair<std::string_view, std::string_view>, 8> replacements = {{
        {"%7B%7Bcurrent_version%7D%7D", version},
        {"%7B%7Btarget%7D%7D", values.target},
        {"%7B%7Barch%7D%7D", values.arch},
        {"%7B%7Bbundle_type%7D%7D", values.bundle_type},
        {"{{current_version}}", version},
        {"{{target}}", values.target},
        {"{{arch}}", values.arch},
        {"{{bundle_type}}", values.bundle_type},
    }};
    std::string text = endpoint.href();
    for (const auto& [from, to] : replacements) {
        replace_all(text, from, to);
    }
    auto url = Url::parse(text);
    if (!url) {
        return fail("the update URL `" + text + "` does not parse: " + url.error().message());
    }
    return url;
}

}  // namespace weft::plugins
