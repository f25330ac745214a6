/*
 * Turns the constant group tables into one manifest per group: command permissions first, then the
 * URL permission for the opener, then a "default" set copied from the group's member list.
 */
#include "context/permissions/permission_manifests.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "context/permissions/command_permissions.hpp"
#include "context/permissions/permission_groups.hpp"

namespace tovra {
namespace {

weft::Permission opener_url_permission() {
    weft::Permission permission;
    permission.identifier = std::string(kOpenerUrlPermission);
    std::vector<nlohmann::json> urls;
    for (const std::string_view url : opener_default_urls()) {
        // Each URL becomes its own one-key object, e.g. {"url": "mailto:*"}; no commands are
        // attached.
        urls.push_back(nlohmann::json::object({{"url", std::string(url)}}));
    }
    permission.scope_allow = std::move(urls);
    return permission;
}

}  // namespace

weft::ManifestMap build_permission_manifests() {
    weft::ManifestMap manifests;
    for (const PermissionGroup& group : permission_groups()) {
        weft::PermissionManifest manifest;
        add_command_permissions(group.commands, manifest.permissions);
        if (group.name == kOpenerGroup) {
            // Added after the command permissions with insert_or_assign, so it would replace a
            // command-derived permission of the same identifier.
            manifest.permissions.insert_or_assign(std::string(kOpenerUrlPermission),
                                                  opener_url_permission());
        }
        weft::PermissionSet set;
        set.identifier = "default";
        // The members are copied into owned strings, so the manifest no longer refers to the
        // constant tables.
        set.members.assign(group.default_members.begin(), group.default_members.end());
        manifest.default_set = std::move(set);
        manifests.insert_or_assign(std::string(group.name), std::move(manifest));
    }
    return manifests;
}

}  // namespace tovra
