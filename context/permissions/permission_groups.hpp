#pragma once

// The command groups whose permission manifests the program carries: each group's command
// names and the members of its default set. Everything else in a manifest follows from these
// (see command_permissions.hpp), apart from the opener's URL permission.

#include <span>
#include <string_view>

namespace tovra {

struct PermissionGroup {
    // The manifest key: "core", "core:<group>" or a plugin's identifier.
    std::string_view name;
    // In byte order.
    std::span<const std::string_view> commands;
    // In the set's own order.
    std::span<const std::string_view> default_members;
};

// The seventeen groups, in byte order of their names.
std::span<const PermissionGroup> permission_groups();

// The opener's URL permission: no command, scope values allowing these URLs (each value a
// one-member object {"url": …}), in this order.
inline constexpr std::string_view kOpenerGroup = "opener";
inline constexpr std::string_view kOpenerUrlPermission = "allow-default-urls";
std::span<const std::string_view> opener_default_urls();

}  // namespace tovra
