#pragma once

// What a second copy of the program writes to the running copy's socket: its working
// directory, two zero bytes, then its arguments (program path first) joined by one zero byte.
// The end of the stream ends the message; there is no header.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace weft::plugins {

struct SecondInstanceMessage {
    std::vector<std::string> args;
    std::string cwd;
};

// The socket path for an application identifier: "/tmp/", the identifier with every "." and
// "-" turned into "_", then "_si.sock".
std::string single_instance_socket_path(std::string_view identifier);

std::string encode_second_instance_message(std::string_view cwd,
                                           const std::vector<std::string>& args);

// Nothing when the bytes are not valid UTF-8. Without the two-zero separator both fields are
// empty; an empty argument part gives one empty argument.
std::optional<SecondInstanceMessage> decode_second_instance_message(std::string_view bytes);

}  // namespace weft::plugins
