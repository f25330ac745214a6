#pragma once

// The program's page-command router: the six commands that need no access check.

#include <array>
#include <asio/awaitable.hpp>
#include <string_view>

#include "weft/app/invoke.hpp"

namespace tovra {

inline constexpr std::array<std::string_view, 3> EXTERNAL_URL_PREFIXES = {"https://", "http://",
                                                                          "mailto:"};
inline constexpr std::string_view BLOCKED_URL_MESSAGE =
    "Blocked: only https / http / mailto URLs are allowed";

// True when the command is one of the six: it has been answered, or the open_external task
// will answer it. False (without a reply) for any other name.
bool handle_invoke(weft::Invoke invoke);

// Whether `url` begins with one of EXTERNAL_URL_PREFIXES, byte for byte.
bool is_allowed_external_url(std::string_view url);

// The body of the asynchronous open_external command; answers its command once.
asio::awaitable<void> open_external(weft::Invoke invoke);

}  // namespace tovra
