/*
 * Runs the access check for one page call. requires_check decides from the command's prefix and
 * the check_app_commands flag whether the tables are consulted at all. resolve_access then keeps
 * the allowed-table grants that fit the caller, gives none to names in the denied table, and turns
 * an empty result into an error, except for the channel-data fetch command.
 */
#include "weft/acl/access_authority.hpp"

#include <string>
#include <utility>

#include "weft/core/join.hpp"

namespace weft {

AccessAuthority::AccessAuthority(ManifestMap manifest_map, AllowedCommandTable allowed)
    : manifests(std::move(manifest_map)), allowed_commands(std::move(allowed)) {}

bool AccessAuthority::requires_check(std::string_view command) const noexcept {
    // "plugin:window|close" is always checked; a command without the prefix is checked only when
    // check_app_commands is set.
    return command.starts_with(kPluginCommandPrefix) || check_app_commands;
}

Result<std::vector<CommandGrant>> AccessAuthority::resolve_access(
    std::string_view command, const CallerContext& caller) const {
    std::vector<CommandGrant> granted;
    if (!requires_check(command)) return granted;
    // A denied entry blocks every grant stored for the same name, whatever the denied entry itself
    // holds.
    if (!denied_commands.contains(command)) {
        if (const auto it = allowed_commands.find(command); it != allowed_commands.end()) {
            // The number of stored grants bounds how many can match, so push_back never
            // reallocates.
            granted.reserve(it->second.size());
            for (const CommandGrant& grant : it->second) {
                if (grant.matches(caller)) granted.push_back(grant);
            }
        }
    }
    // The fetch command falls through with an empty vector, which counts as success.
    if (granted.empty() && command != kChannelDataFetchCommand) {
        return fail(concat({"Command ", command, " not allowed by ACL"}));
    }
    return granted;
}

}  // namespace weft
