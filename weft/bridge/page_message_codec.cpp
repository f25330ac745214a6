/*
 * Checks a posted page message's leading key in constant time, then splits the rest at its first
 * line feed into arguments JSON and command. It also builds a reply by prefixing the JSON with its
 * status letter.
 */
#include "weft/bridge/page_message_codec.hpp"

namespace weft {

namespace {

// Compares without an early exit, so that timing tells a page nothing about how much of a
// guessed key was right.
bool same_key(std::string_view given, std::string_view key) {
    unsigned char differ = 0;
    // Runs over the key's length only; the caller passes a prefix of exactly that length.
    for (std::size_t i = 0; i < key.size(); ++i) {
        differ = static_cast<unsigned char>(
            differ | (static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(key[i])));
    }
    return differ == 0;
}

}  // namespace

std::optional<DecodedPageMessage> decode_page_message(std::string_view raw,
                                                      std::string_view ipc_key) {
    if (ipc_key.empty() || raw.size() < ipc_key.size() ||
        !same_key(raw.substr(0, ipc_key.size()), ipc_key)) {
        return std::nullopt;
    }
    const std::string_view rest = raw.substr(ipc_key.size());
    // e.g. the key followed by {"a":1}, a line feed and "cmd|x" yields args {"a":1} and command
    // "cmd|x"; any later line feed stays in the command.
    const auto newline = rest.find('\n');
    if (newline == std::string_view::npos) {
        return std::nullopt;
    }
    return DecodedPageMessage{.command = rest.substr(newline + 1),
                              .args_json = rest.substr(0, newline)};
}

std::string encode_page_reply(bool ok, std::string_view json) {
    std::string text;
    text.reserve(json.size() + 1);
    text.push_back(ok ? 'o' : 'e');
    text.append(json);
    return text;
}

}  // namespace weft
