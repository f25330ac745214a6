#pragma once

// The permission definitions of one command group.
//
// Every map here compares its keys as byte strings (std::less<> over std::string compares as
// unsigned char, byte by byte, a prefix first), so "allow-remove" < "allow-remove-at" and every
// "allow-" identifier precedes every "deny-" one.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "weft/acl/permission.hpp"
#include "weft/acl/permission_set.hpp"

namespace weft {

// Plain value type; owns its maps and everything in them. Nothing is shared between manifests.
struct PermissionManifest {
    std::optional<PermissionSet> default_set;
    // Each permission is stored under its own identifier.
    std::map<std::string, Permission, std::less<>> permissions;
    std::map<std::string, PermissionSet, std::less<>> sets;
    std::optional<nlohmann::json> scope_schema;

    friend bool operator==(const PermissionManifest&, const PermissionManifest&) = default;
};

// Manifests by group name ("core", "core:app", …, plugin identifiers).
using ManifestMap = std::map<std::string, PermissionManifest, std::less<>>;

}  // namespace weft
