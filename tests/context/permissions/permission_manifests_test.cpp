/*
 * Checks the manifest map returned by tovra::build_permission_manifests against fixed
 * expectations: the group names and their order, permission counts, each group's default set, and
 * the rule that every permission except one scoped opener entry pairs an allow- and a deny- name
 * around a single command. manifests() builds one map lazily and every test shares it. manifest()
 * looks up one group in that map, while keys() and position() turn maps into ordered name lists
 * for the order checks. The last test builds a second map and compares it with the shared one.
 */
#include "context/permissions/permission_manifests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "context/permissions/command_permissions.hpp"

namespace {

using Strings = std::vector<std::string>;

// Built once, on the first call, as a function-local static and then reused by every test in the
// binary; tests only take const references, so they cannot change what later tests see.
const weft::ManifestMap& manifests() {
    static const weft::ManifestMap map = tovra::build_permission_manifests();
    return map;
}

// at() throws std::out_of_range for an unknown group, and Google Test reports that as a failure of
// the running test.
const weft::PermissionManifest& manifest(std::string_view group) {
    return manifests().at(std::string(group));
}

// Copies the keys in the map's own iteration order, so comparing the result with a list checks
// order as well as content.
template <typename Map>
Strings keys(const Map& map) {
    Strings out;
    for (const auto& [key, value] : map) out.push_back(key);
    return out;
}

// Yields list.size() when the item is absent, so callers assert it is below size before comparing
// positions.
std::size_t position(const Strings& list, std::string_view item) {
    return static_cast<std::size_t>(std::ranges::find(list, item) - list.begin());
}

TEST(PermissionManifests, SeventeenGroupsInByteOrder) {
    // The expected list is sorted: "core" precedes "core:app" because a plain prefix sorts first,
    // and every "core" group precedes "deep-link" because 'c' sorts before 'd'.
    EXPECT_EQ(keys(manifests()),
              (Strings{"core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                       "core:resources", "core:tray", "core:webview", "core:window", "deep-link",
                       "notification", "opener", "os", "process", "shell", "updater"}));
}

TEST(PermissionManifests, CountsPerGroup) {
    struct Count {
        std::string_view group;
        std::size_t permissions;
        std::size_t members;
    };
    // Permission counts are even except opener's 7, whose extra entry is the scoped
    // allow-default-urls; core has no permissions of its own but a default set of 9.
    const Count counts[] = {
        {"core", 0, 9},           {"core:app", 30, 8},   {"core:event", 8, 4},
        {"core:image", 10, 5},    {"core:menu", 44, 22}, {"core:path", 16, 8},
        {"core:resources", 2, 1}, {"core:tray", 24, 12}, {"core:webview", 36, 4},
        {"core:window", 156, 28}, {"deep-link", 8, 1},   {"notification", 32, 16},
        {"opener", 7, 3},         {"os", 16, 7},         {"process", 4, 2},
        {"shell", 10, 1},         {"updater", 8, 4},
    };
    std::size_t total = 0;
    for (const Count& c : counts) {
        const auto& m = manifest(c.group);
        EXPECT_EQ(m.permissions.size(), c.permissions) << c.group;
        // ASSERT rather than EXPECT because the next line dereferences default_set; a failure ends
        // this test before that happens.
        ASSERT_TRUE(m.default_set) << c.group;
        EXPECT_EQ(m.default_set->members.size(), c.members) << c.group;
        total += m.permissions.size();
    }
    // The sum of the permission column: 30 + 8 + 10 + 44 + 16 + 2 + 24 + 36 + 156 + 8 + 32 + 7 +
    // 16 + 4 + 10 + 8 = 411.
    EXPECT_EQ(total, 411u);
}

// Every group, core included, must have a default set named "default" with an empty description,
// no further sets and no scope schema, and permissions whose map key equals their identifier and
// that carry no description, deny scope or platform list, and version 0.
TEST(PermissionManifests, EveryManifestHasTheSameShape) {
    for (const auto& [group, m] : manifests()) {
        ASSERT_TRUE(m.default_set) << group;
        EXPECT_EQ(m.default_set->identifier, "default") << group;
        EXPECT_EQ(m.default_set->description, "") << group;
        EXPECT_TRUE(m.sets.empty()) << group;
        EXPECT_FALSE(m.scope_schema) << group;
        for (const auto& [id, p] : m.permissions) {
            EXPECT_EQ(id, p.identifier);
            EXPECT_FALSE(p.description) << group << " " << id;
            EXPECT_FALSE(p.scope_deny) << group << " " << id;
            EXPECT_FALSE(p.platforms) << group << " " << id;
            EXPECT_EQ(p.version, 0u) << group << " " << id;
        }
    }
}

// Each permission but the opener's URL permission allows or denies exactly one command, and
// is named after it; every command has both.
TEST(PermissionManifests, PermissionsFollowFromCommands) {
    std::size_t commands = 0;
    for (const auto& [group, m] : manifests()) {
        for (const auto& [id, p] : m.permissions) {
            // This permission has no commands, only a scope, so the pairing rules below do not
            // apply to it.
            if (group == "opener" && id == "allow-default-urls") continue;
            EXPECT_FALSE(p.scope_allow) << group << " " << id;
            if (id.starts_with("allow-")) {
                ASSERT_EQ(p.commands_allow.size(), 1u) << id;
                EXPECT_TRUE(p.commands_deny.empty()) << id;
                const std::string& command = p.commands_allow.front();
                // Example: command set_icon_with_as_template must give the id
                // allow-set-icon-with-as-template.
                EXPECT_EQ(id, "allow-" + tovra::hyphen_form(command));
                // The deny twin is looked up from the command, not from the allow id, so both ids
                // must come from the same hyphen form.
                const auto deny = m.permissions.find("deny-" + tovra::hyphen_form(command));
                ASSERT_NE(deny, m.permissions.end()) << group << " " << command;
                EXPECT_EQ(deny->second.commands_deny, Strings{command});
                EXPECT_TRUE(deny->second.commands_allow.empty());
                ++commands;
            } else {
                // Any id not starting with allow- must start with deny-; its allow twin is only
                // checked for presence, because the allow branch already checks that twin's
                // contents.
                ASSERT_TRUE(id.starts_with("deny-")) << id;
                ASSERT_EQ(p.commands_deny.size(), 1u) << id;
                EXPECT_TRUE(
                    m.permissions.contains("allow-" + tovra::hyphen_form(p.commands_deny.front())));
            }
        }
    }
    // Only allow- ids are counted, one per command. Of 411 permissions, dropping
    // allow-default-urls leaves 410, and half of that is 205 = 85 + 78 + 42.
    EXPECT_EQ(commands, 85u + 78u + 42u);
}

// In these cases hyphen_form turns each underscore into a hyphen and leaves a name with no
// underscore unchanged; the lookups show real permission ids built that way.
TEST(PermissionManifests, HyphenForm) {
    EXPECT_EQ(tovra::hyphen_form("set_icon_with_as_template"), "set-icon-with-as-template");
    EXPECT_EQ(tovra::hyphen_form("emit_to"), "emit-to");
    EXPECT_EQ(tovra::hyphen_form("rgba"), "rgba");
    EXPECT_TRUE(manifest("core:tray").permissions.contains("allow-set-icon-with-as-template"));
    EXPECT_TRUE(manifest("core:tray").permissions.contains("deny-set-icon-with-as-template"));
    EXPECT_TRUE(manifest("notification").permissions.contains("allow-register-action-types"));
    EXPECT_TRUE(manifest("opener").permissions.contains("deny-reveal-item-in-dir"));
    EXPECT_TRUE(manifest("os").permissions.contains("allow-os-type"));
}

TEST(PermissionManifests, ByteOrderPutsHyphenFirstAndAllowBeforeDeny) {
    struct Before {
        std::string_view group, first, second;
    };
    // Each pair is in byte order. "allow-set-max-size" precedes "allow-set-maximizable" because at
    // the first difference '-' meets 'i', and '-' sorts below every letter. A plain prefix such as
    // "allow-remove" sorts before its longer form "allow-remove-at".
    const Before pairs[] = {
        {"core:menu", "allow-remove", "allow-remove-at"},
        {"core:menu", "allow-set-as-window-menu", "allow-set-as-windows-menu-for-nsapp"},
        {"core:webview", "allow-create-webview", "allow-create-webview-window"},
        {"core:window", "allow-set-max-size", "allow-set-maximizable"},
        {"core:window", "allow-set-size", "allow-set-size-constraints"},
        {"updater", "allow-download", "allow-download-and-install"},
        {"updater", "allow-download-and-install", "allow-install"},
    };
    for (const Before& b : pairs) {
        const Strings ids = keys(manifest(b.group).permissions);
        // position returns size when the second id is missing, so this guard keeps the comparison
        // below from passing against a missing id.
        ASSERT_LT(position(ids, b.second), ids.size()) << b.second;
        EXPECT_LT(position(ids, b.first), position(ids, b.second)) << b.first << " < " << b.second;
    }
    for (const auto& [group, m] : manifests()) {
        const Strings ids = keys(m.permissions);
        // first_deny is end() when a group has no deny- ids, as with core, which has no
        // permissions at all; both all_of ranges are still valid then.
        const auto first_deny = std::ranges::find_if(
            ids, [](const std::string& id) { return id.starts_with("deny-"); });
        // Together the two checks require every allow- id to come before every deny- id, which
        // byte order gives because 'a' sorts before 'd'.
        EXPECT_TRUE(std::all_of(ids.begin(), first_deny, [](const std::string& id) {
            return id.starts_with("allow-");
        })) << group;
        EXPECT_TRUE(std::all_of(first_deny, ids.end(), [](const std::string& id) {
            return id.starts_with("deny-");
        })) << group;
    }
    // allow-default-urls comes first here although it has no deny twin, only because 'd' sorts
    // before 'o'.
    EXPECT_EQ(keys(manifest("opener").permissions),
              (Strings{"allow-default-urls", "allow-open-path", "allow-open-url",
                       "allow-reveal-item-in-dir", "deny-open-path", "deny-open-url",
                       "deny-reveal-item-in-dir"}));
    EXPECT_EQ(keys(manifest("core:resources").permissions), (Strings{"allow-close", "deny-close"}));
}

TEST(PermissionManifests, DefaultSetsKeepTheirOrder) {
    // The lists follow the default sets' own order, not sorted order: core:app lists allow-version
    // before allow-name. Equality therefore checks that default sets keep the order they were
    // built in.
    const std::map<std::string_view, Strings> expected = {
        {"core",
         {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
          "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
          "core:tray:default"}},
        {"core:app",
         {"allow-version", "allow-name", "allow-weft-version", "allow-identifier",
          "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
          "allow-supports-multiple-windows"}},
        {"core:event", {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
        {"core:image",
         {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
        {"core:menu",
         {"allow-new",
          "allow-append",
          "allow-prepend",
          "allow-insert",
          "allow-remove",
          "allow-remove-at",
          "allow-items",
          "allow-get",
          "allow-popup",
          "allow-create-default",
          "allow-set-as-app-menu",
          "allow-set-as-window-menu",
          "allow-text",
          "allow-set-text",
          "allow-is-enabled",
          "allow-set-enabled",
          "allow-set-accelerator",
          "allow-set-as-windows-menu-for-nsapp",
          "allow-set-as-help-menu-for-nsapp",
          "allow-is-checked",
          "allow-set-checked",
          "allow-set-icon"}},
        {"core:path",
         {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
          "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}},
        {"core:resources", {"allow-close"}},
        {"core:tray",
         {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
          "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
          "allow-set-icon-as-template", "allow-set-icon-with-as-template",
          "allow-set-show-menu-on-left-click"}},
        {"core:webview",
         {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
          "allow-internal-toggle-devtools"}},
        {"core:window", {"allow-get-all-windows",    "allow-scale-factor",
                         "allow-inner-position",     "allow-outer-position",
                         "allow-inner-size",         "allow-outer-size",
                         "allow-is-fullscreen",      "allow-is-minimized",
                         "allow-is-maximized",       "allow-is-focused",
                         "allow-is-decorated",       "allow-is-resizable",
                         "allow-is-maximizable",     "allow-is-minimizable",
                         "allow-is-closable",        "allow-is-visible",
                         "allow-is-enabled",         "allow-title",
                         "allow-current-monitor",    "allow-primary-monitor",
                         "allow-monitor-from-point", "allow-available-monitors",
                         "allow-cursor-position",    "allow-theme",
                         "allow-is-always-on-top",   "allow-activity-name",
                         "allow-scene-identifier",   "allow-internal-toggle-maximize"}},
        {"deep-link", {"allow-get-current"}},
        {"notification",
         {"allow-is-permission-granted", "allow-request-permission", "allow-notify",
          "allow-register-action-types", "allow-register-listener", "allow-cancel",
          "allow-get-pending", "allow-remove-active", "allow-get-active", "allow-check-permissions",
          "allow-show", "allow-batch", "allow-list-channels", "allow-delete-channel",
          "allow-create-channel", "allow-permission-state"}},
        {"opener", {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}},
        {"os",
         {"allow-arch", "allow-exe-extension", "allow-family", "allow-locale", "allow-os-type",
          "allow-platform", "allow-version"}},
        {"process", {"allow-exit", "allow-restart"}},
        {"shell", {"allow-open"}},
        {"updater",
         {"allow-check", "allow-download", "allow-install", "allow-download-and-install"}},
    };
    // Matching sizes mean expected names every group, so no manifest escapes the loop below.
    ASSERT_EQ(expected.size(), manifests().size());
    for (const auto& [group, members] : expected) {
        const auto& m = manifest(group);
        EXPECT_EQ(m.default_set->members, members) << group;
        if (group == "core") {
            // Each member names the default set of another carried manifest.
            for (const std::string& member : members) {
                // Drops the trailing ":default" (8 characters), so "core:path:default" becomes
                // "core:path", which must be a key of the shared map.
                const std::string other =
                    member.substr(0, member.size() - std::string_view(":default").size());
                EXPECT_TRUE(member.ends_with(":default"));
                EXPECT_TRUE(manifests().contains(other)) << member;
            }
            // Core members are references to other sets, not allow- permissions, so the checks
            // below are skipped for them.
            continue;
        }
        for (const std::string& member : members) {
            EXPECT_TRUE(member.starts_with("allow-")) << group << " " << member;
            EXPECT_TRUE(m.permissions.contains(member)) << group << " " << member;
        }
    }
}

TEST(PermissionManifests, MembersLeftOutOfDefaultSets) {
    // Requires the id to exist in the group's permissions as well as be absent from its default
    // set, so a misspelt id cannot pass as a left-out member.
    const auto not_member = [](std::string_view group, std::string_view id) {
        const auto& m = manifest(group);
        EXPECT_TRUE(m.permissions.contains(std::string(id))) << id;
        EXPECT_EQ(std::ranges::find(m.default_set->members, id), m.default_set->members.end())
            << id;
    };
    not_member("core:webview", "allow-create-webview");
    not_member("core:window", "allow-toggle-maximize");
    not_member("os", "allow-hostname");
    for (auto id : {"allow-execute", "allow-kill", "allow-spawn", "allow-stdin-write"})
        not_member("shell", id);
    for (auto id : {"allow-is-registered", "allow-register", "allow-unregister"})
        not_member("deep-link", id);
    not_member("opener", "allow-open-path");

    const auto& window = manifest("core:window").permissions;
    // toggle_maximize and internal_toggle_maximize are distinct commands, and only the internal
    // one's permission is in the window default set.
    EXPECT_EQ(window.at("allow-toggle-maximize").commands_allow, Strings{"toggle_maximize"});
    EXPECT_EQ(window.at("allow-internal-toggle-maximize").commands_allow,
              Strings{"internal_toggle_maximize"});
    // An allow- permission carries no deny commands, and a deny- permission carries no allow
    // commands.
    EXPECT_EQ(window.at("allow-close").commands_deny, Strings{});
    EXPECT_EQ(window.at("deny-close").commands_allow, Strings{});
}

TEST(PermissionManifests, CoreGroupHasOnlyItsDefaultSet) {
    const auto& core = manifest("core");
    // The core manifest holds nothing but its default set of nine references to other groups'
    // defaults.
    EXPECT_TRUE(core.permissions.empty());
    EXPECT_TRUE(core.sets.empty());
    EXPECT_FALSE(core.scope_schema);
}

TEST(PermissionManifests, OpenerUrlPermissionCarriesTheOnlyScope) {
    const auto& p = manifest("opener").permissions.at("allow-default-urls");
    EXPECT_TRUE(p.commands_allow.empty());
    EXPECT_TRUE(p.commands_deny.empty());
    ASSERT_TRUE(p.scope_allow);
    const std::vector<nlohmann::json> expected = {
        {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
    EXPECT_EQ(*p.scope_allow, expected);
    // For a JSON object, size() counts its keys, so each scope entry holds only "url".
    for (const auto& value : *p.scope_allow) EXPECT_EQ(value.size(), 1u);
    EXPECT_FALSE(p.scope_deny);
    // Only allow-open-url lists open_url.
    for (const auto& [id, other] : manifest("opener").permissions) {
        const bool lists =
            std::ranges::find(other.commands_allow, "open_url") != other.commands_allow.end();
        EXPECT_EQ(lists, id == "allow-open-url") << id;
    }
    // Counts scoped permissions across every group; a total of one means no permission other than
    // allow-default-urls has scope_allow.
    std::size_t scoped = 0;
    for (const auto& [group, m] : manifests()) {
        for (const auto& [id, q] : m.permissions) scoped += q.scope_allow ? 1u : 0u;
    }
    EXPECT_EQ(scoped, 1u);
}

TEST(PermissionManifests, WindowGroupCommandKinds) {
    // Only allow-set- ids are counted, so the deny-set- twins do not double the setter total.
    std::size_t queries_in_default = 0, setters = 0;
    for (const auto& [id, p] : manifest("core:window").permissions) {
        if (id.starts_with("allow-set-")) ++setters;
    }
    for (const std::string& member : manifest("core:window").default_set->members) {
        EXPECT_FALSE(member.starts_with("allow-set-")) << member;
        // The window default set has 28 members, and skipping allow-internal-toggle-maximize
        // leaves 27 query members.
        if (member != "allow-internal-toggle-maximize") ++queries_in_default;
    }
    EXPECT_EQ(setters, 36u);
    EXPECT_EQ(queries_in_default, 27u);
}

TEST(PermissionManifests, EachBuildIsAFreshEqualCopy) {
    // A second call must produce a map equal to the shared static one, so building carries no
    // state that changes between calls.
    const weft::ManifestMap again = tovra::build_permission_manifests();
    EXPECT_EQ(again, manifests());
}

}  // namespace
