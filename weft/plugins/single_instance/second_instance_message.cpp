#include "weft/plugins/single_instance/second_instance_message.hpp"

namespace weft::plugins {

namespace {

bool is_continuation(unsigned char c) {
    return (c & 0xC0U) == 0x80U;
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        unsigned lower = 0x80;
        unsigned upper = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) {
                lower = 0xA0;
            } else if (c == 0xED) {
                upper = 0x9F;
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) {
                lower = 0x90;
            } else if (c == 0xF4) {
                upper = 0x8F;
            }
        } else {
            return false;
        }
        if (i + extra >= text.size()) {
            return false;
        }
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < lower || second > upper) {
            return false;
        }
        for (std::size_t k = 2; k <= extra; ++k) {
            if (!is_continuation(static_cast<unsigned char>(text[i + k]))) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace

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
    std::string out(cwd);
    out.append(2, '\0');
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i != 0) {
            out += '\0';
        }
        out += args[i];
    }
    return out;
}

std::optional<SecondInstanceMessage> decode_second_instance_message(std::string_view bytes) {
    if (!valid_utf8(bytes)) {
        return std::nullopt;
    }
    SecondInstanceMessage message;
    const auto separator = bytes.find(std::string_view("\0\0", 2));
    if (separator == std::string_view::npos) {
        return message;
    }
    message.cwd = std::string(bytes.substr(0, separator));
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
