// A page posts text of its own choosing to the bridge. The decoder must hand back views that
// lie inside the message, only with the right key in front, and arguments the JSON reader
// takes without throwing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "weft/bridge/page_message_codec.hpp"

namespace {

constexpr std::string_view kKey = "0123456789abcdefghij";

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

void exercise(std::string_view raw) {
    const auto decoded = weft::decode_page_message(raw, kKey);
    if (!decoded) {
        return;
    }
    if (!raw.starts_with(kKey) || !inside(decoded->command, raw) ||
        !inside(decoded->args_json, raw)) {
        std::abort();
    }
    const auto args = nlohmann::json::parse(decoded->args_json, nullptr, false);
    (void)args.is_discarded();
    (void)weft::encode_page_reply(true, decoded->args_json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    exercise(input);
    // Behind the right key, so that the part after it is reached too.
    exercise(std::string(kKey) + std::string(input));
    return 0;
}
