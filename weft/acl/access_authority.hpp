#pragma once

// Everything the platform decides page calls with: the permission manifests (carried, not
// consulted), the allowed and denied command tables, the scope tables and their caches.

#include <string_view>
#include <vector>

#include "weft/acl/allowed_command_table.hpp"
#include "weft/acl/caller_context.hpp"
#include "weft/acl/command_grant.hpp"
#include "weft/acl/permission_manifest.hpp"
#include "weft/acl/scope.hpp"
#include "weft/core/error.hpp"

namespace weft {

// The prefix of every platform command (core groups and plugins).
inline constexpr std::string_view kPluginCommandPrefix = "plugin:";
// The platform's own channel-data fetch command: never refused, whatever the tables say.
inline constexpr std::string_view kChannelDataFetchCommand = "plugin:__weft|fetch_channel_data";

// Built once, then moved into the application, which owns it for the rest of the process. The
// tables never change after the move, so resolve_access reads them from any thread without a
// lock (the scope caches, filled on first use, lock themselves). Moving is for building only.
class AccessAuthority {
  public:
    ManifestMap manifests;
    AllowedCommandTable allowed_commands;
    AllowedCommandTable denied_commands;
    ScopeCache global_scope_cache;
    CommandScopes command_scopes;
    GlobalScopes global_scopes;
    CommandScopeCache command_scope_cache;
    // When false, commands without the plugin prefix are not subject to the tables.
    bool check_app_commands = false;

    AccessAuthority() = default;
    AccessAuthority(ManifestMap manifest_map, AllowedCommandTable allowed);
    AccessAuthority(AccessAuthority&&) noexcept = default;
    AccessAuthority& operator=(AccessAuthority&&) noexcept = default;
    AccessAuthority(const AccessAuthority&) = delete;
    AccessAuthority& operator=(const AccessAuthority&) = delete;
    ~AccessAuthority() = default;

    // Whether `command` goes through the access check: every platform command, and every other
    // command too when check_app_commands is set.
    [[nodiscard]] bool requires_check(std::string_view command) const noexcept;

    // The access check for one page call. A command that needs no check gets no grants and is
    // never looked up. Otherwise the grants stored under the exact name (none when the name is
    // in denied_commands) are tested in table order, and the ones whose labels and origin fit
    // the caller are returned as copies sharing the table's compiled patterns. No match is the
    // error "Command <name> not allowed by ACL", except for the channel-data fetch command.
    [[nodiscard]] Result<std::vector<CommandGrant>> resolve_access(
        std::string_view command, const CallerContext& caller) const;
};

}  // namespace weft
