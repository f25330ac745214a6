// The running copy decodes whatever a local process writes to its socket. Anything that
// decodes must encode back to a message that decodes to the same fields.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "weft/plugins/single_instance/second_instance_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = weft::plugins::decode_second_instance_message(bytes);
    if (!decoded || decoded->cwd.empty()) {
        return 0;
    }
    const auto again = weft::plugins::decode_second_instance_message(
        weft::plugins::encode_second_instance_message(decoded->cwd, decoded->args));
    if (!again || again->cwd != decoded->cwd || again->args != decoded->args) {
        std::abort();
    }
    return 0;
}
