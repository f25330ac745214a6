#pragma once
// Placeholder until the access check lands.
#include <string>
#include <string_view>
#include <vector>
#include "weft/core/error.hpp"
namespace weft {
class Url;
struct PageOrigin {
    enum class Kind { Local, Remote };
    Kind kind = Kind::Remote;
    const Url* url = nullptr;
};
struct CallerContext {
    std::string_view window_label;
    std::string_view webview_label;
    PageOrigin origin;
};
struct CommandGrant {};
class AccessAuthority {
public:
    Result<std::vector<CommandGrant>> resolve_access(std::string_view command,
                                                     const CallerContext&) const {
        return fail("Command " + std::string(command) + " not allowed by ACL");
    }
    bool check_app_commands = false;
};
}  // namespace weft
