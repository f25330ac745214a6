/*
 * Recognises the six special schemes by exact, case-sensitive comparison and gives the default
 * port of each one except file.
 */
#include "weft/url/scheme.hpp"

namespace weft {

bool is_special_scheme(std::string_view scheme) noexcept {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
           scheme == "ftp" || scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    // "file" is special but has no default port, so it ends here along with every non-special
    // scheme.
    return std::nullopt;
}

}  // namespace weft
