/*
 * Expands command names into per-command allow and deny permissions: hyphen_form supplies the
 * naming, and add_command_permissions writes both entries into a map the caller owns.
 */
#include "context/permissions/command_permissions.hpp"

#include <algorithm>

#include "weft/core/join.hpp"

namespace tovra {

std::string hyphen_form(std::string_view command) {
    std::string text(command);
    std::ranges::replace(text, '_', '-');
    return text;
}

void add_command_permissions(std::span<const std::string_view> commands,
                             std::map<std::string, weft::Permission, std::less<>>& permissions) {
    for (const std::string_view command : commands) {
        const std::string hyphen = hyphen_form(command);

        weft::Permission allow;
        allow.identifier = weft::concat({"allow-", hyphen});
        allow.commands_allow.emplace_back(command);
        // The identifier is copied out before the permission is moved, so the map key never comes
        // from a moved-from value; insert_or_assign replaces any earlier permission of the same
        // name.
        std::string allow_key = allow.identifier;
        permissions.insert_or_assign(std::move(allow_key), std::move(allow));

        weft::Permission deny;
        deny.identifier = weft::concat({"deny-", hyphen});
        deny.commands_deny.emplace_back(command);
        std::string deny_key = deny.identifier;
        permissions.insert_or_assign(std::move(deny_key), std::move(deny));
    }
}

}  // namespace tovra
