#pragma once

// The wire form of one page command as the bridge posts it, and of the reply native code
// sends back. Both are single strings so that neither side walks an object graph:
//
//   message: <key><arguments JSON>"\n"<command>
//   reply:   "o"<JSON value>  (success)   or   "e"<JSON value>  (failure)
//
// The arguments come first because JSON.stringify never writes a raw line feed, so the first
// one after the key ends them and the command may hold any character.

#include <optional>
#include <string>
#include <string_view>

namespace weft {

struct DecodedPageMessage {
    std::string_view command;
    std::string_view args_json;
};

// Splits a posted message; nothing when the key is missing or wrong or the text is not a
// message. The views point into `raw`.
std::optional<DecodedPageMessage> decode_page_message(std::string_view raw,
                                                      std::string_view ipc_key);

// The text the bridge turns back into a settled promise.
std::string encode_page_reply(bool ok, std::string_view json);

}  // namespace weft
