#include "weft/acl/access_authority.hpp"

#include <string>
#include <utility>

#include "weft/acl/concat.hpp"

namespace weft {

AccessAuthority::AccessAuthority(ManifestMap manifest_map, AllowedCommandTable allowed)
    : manifests(std::move(manifest_map)), allowed_commands(std::move(allowed)) {}

AccessAuthority::AccessAuthority(AccessAuthority&& other) noexcept
    : manifests(std::move(other.manifests)),
      allowed_commands(std::move(other.allowed_commands)),
      denied_commands(std::move(other.denied_commands)),
      global_scope_cache(std::move(other.global_scope_cache)),
      command_scopes(std::move(other.command_scopes)),
      global_scopes(std::move(other.global_scopes)),
      command_scope_cache(std::move(other.command_scope_cache)),
      check_app_commands(other.check_app_commands) {}

AccessAuthority& AccessAuthority::operator=(AccessAuthority&& other) noexcept {
    manifests = std::move(other.manifests);
    allowed_commands = std::move(other.allowed_commands);
    denied_commands = std::move(other.denied_commands);
    global_scope_cache = std::move(other.global_scope_cache);
    command_scopes = std::move(other.command_scopes);
    global_scopes = std::move(other.global_scopes);
    command_scope_cache = std::move(other.command_scope_cache);
    check_app_commands = other.check_app_commands;
    return *this;
}

bool AccessAuthority::requires_check(std::string_view command) const noexcept {
    return command.starts_with(kPluginCommandPrefix) || check_app_commands;
}

Result<std::vector<CommandGrant>> AccessAuthority::resolve_access(
    std::string_view command, const CallerContext& caller) const {
    std::vector<CommandGrant> granted;
    if (!requires_check(command)) return granted;
    {
        const std::lock_guard lock(mutex_);
        if (!denied_commands.contains(command)) {
            if (const auto it = allowed_commands.find(command); it != allowed_commands.end()) {
                granted.reserve(it->second.size());
                for (const CommandGrant& grant : it->second) {
                    if (grant.matches(caller)) granted.push_back(grant);
                }
            }
        }
    }
    if (granted.empty() && command != kChannelDataFetchCommand) {
        return fail(concat({"Command ", command, " not allowed by ACL"}));
    }
    return granted;
}

}  // namespace weft
