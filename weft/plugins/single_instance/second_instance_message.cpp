/*
 * Builds the single-instance socket path and turns the second-launch message into its
 * zero-separated byte form and back.
 */
#include "weft/plugins/single_instance/second_instance_message.hpp"

#include "weft/core/join.hpp"
#include "weft/core/utf8.hpp"

namespace weft::plugins {

std::string single_instance_socket_path(std::string_view identifier) {
    std::string path = "/tmp/";
    for (const char c : identifier) {
        path += (c == '.' || c == '-') ? '_' : c;
    }
    path += "_si.sock";
    return path;
}

std::string encode_second_instance_message(std::string_view cwd,
                                           const std::vector<std::string>& args) {
    // For example, cwd "/h" with args {"a", "b"} encodes as "/h", two zero bytes, "a", one zero
    // byte, "b".
    return concat({cwd, std::string_view("\0\0", 2), join(args, std::string_view("\0", 1))});
}

std::optional<SecondInstanceMessage> decode_second_instance_message(std::string_view bytes) {
    if (!is_valid_utf8(bytes)) {
        return std::nullopt;
    }
    SecondInstanceMessage message;
    const auto separator = bytes.find(std::string_view("\0\0", 2));
    if (separator == std::string_view::npos) {
        return message;
    }
    message.cwd = std::string(bytes.substr(0, separator));
    // Each single zero ends one argument and the last piece runs to the end, so "a" followed by a
    // zero decodes to {"a", ""}.
    std::string_view rest = bytes.substr(separator + 2);
    while (true) {
        const auto zero = rest.find('\0');
        message.args.emplace_back(rest.substr(0, zero));
        if (zero == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(zero + 1);
    }
    return message;
}

}  // namespace weft::plugins
