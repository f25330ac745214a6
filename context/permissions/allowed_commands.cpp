/*
 * Builds the table that maps each permitted command key, "plugin:<group>|<command>", to the grants
 * that let the window labelled kGrantedWindowLabel call it. The constant command lists are walked
 * group by group. Each key is assembled from the group and command name, then checked against a
 * short list of keys that get their grants twice. Each key then receives one or two triples of
 * local, exact-origin and wildcard-origin grants. The text overload parses the origin and hands
 * the URL to the URL overload, which derives both origin strings once and shares them across every
 * key.
 */
#include "context/permissions/allowed_commands.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "weft/acl/glob_pattern.hpp"
#include "weft/acl/grant_origin.hpp"
#include "weft/core/expect.hpp"
#include "weft/core/join.hpp"
#include "weft/url/url.hpp"

namespace tovra {
namespace {

using Names = std::string_view;

// Pairs a group name with its command list; the table's keys come from walking these pairs in
// kGroups order, and the command lists are only iterated, never searched.
struct AllowedGroup {
    // The group as it appears in a command key: "window" for core:window, a plugin's identifier.
    std::string_view group;
    // In byte order.
    std::span<const std::string_view> commands;
};

constexpr std::array<Names, 8> kApp = {
    "bundle_type",       "identifier",      "name",
    "register_listener", "remove_listener", "supports_multiple_windows",
    "version",           "weft_version",
};
constexpr std::array<Names, 1> kDeepLink = {"get_current"};
constexpr std::array<Names, 4> kEvent = {"emit", "emit_to", "listen", "unlisten"};
constexpr std::array<Names, 5> kImage = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::array<Names, 22> kMenu = {
    "append",
    "create_default",
    "get",
    "insert",
    "is_checked",
    "is_enabled",
    "items",
    "new",
    "popup",
    "prepend",
    "remove",
    "remove_at",
    "set_accelerator",
    "set_as_app_menu",
    "set_as_help_menu_for_nsapp",
    "set_as_window_menu",
    "set_as_windows_menu_for_nsapp",
    "set_checked",
    "set_enabled",
    "set_icon",
    "set_text",
    "text",
};
constexpr std::array<Names, 16> kNotification = {
    "batch",
    "cancel",
    "check_permissions",
    "create_channel",
    "delete_channel",
    "get_active",
    "get_pending",
    "is_permission_granted",
    "list_channels",
    "notify",
    "permission_state",
    "register_action_types",
    "register_listener",
    "remove_active",
    "request_permission",
    "show",
};
constexpr std::array<Names, 1> kOpener = {"open_url"};
constexpr std::array<Names, 3> kOs = {"arch", "platform", "version"};
constexpr std::array<Names, 8> kPath = {"basename", "dirname",   "extname", "is_absolute",
                                        "join",     "normalize", "resolve", "resolve_directory"};
constexpr std::array<Names, 2> kProcess = {"exit", "restart"};
constexpr std::array<Names, 1> kResources = {"close"};
constexpr std::array<Names, 1> kShell = {"open"};
constexpr std::array<Names, 12> kTray = {
    "get_by_id",
    "new",
    "remove_by_id",
    "set_icon",
    "set_icon_as_template",
    "set_icon_with_as_template",
    "set_menu",
    "set_show_menu_on_left_click",
    "set_temp_dir_path",
    "set_title",
    "set_tooltip",
    "set_visible",
};
constexpr std::array<Names, 4> kUpdater = {"check", "download", "download_and_install", "install"};
constexpr std::array<Names, 4> kWebview = {"get_all_webviews", "internal_toggle_devtools",
                                           "webview_position", "webview_size"};
constexpr std::array<Names, 36> kWindow = {
    "activity_name",
    "available_monitors",
    "close",
    "current_monitor",
    "cursor_position",
    "get_all_windows",
    "hide",
    "inner_position",
    "inner_size",
    "internal_toggle_maximize",
    "is_always_on_top",
    "is_closable",
    "is_decorated",
    "is_enabled",
    "is_focused",
    "is_fullscreen",
    "is_maximizable",
    "is_maximized",
    "is_minimizable",
    "is_minimized",
    "is_resizable",
    "is_visible",
    "maximize",
    "minimize",
    "monitor_from_point",
    "outer_position",
    "outer_size",
    "primary_monitor",
    "scale_factor",
    "scene_identifier",
    "set_focus",
    "show",
    "theme",
    "title",
    "unmaximize",
    "unminimize",
};

// Sixteen groups, in byte order of their names, holding 128 commands between them, so the finished
// table has 128 keys.
constexpr std::array<AllowedGroup, 16> kGroups = {{
    {"app", kApp},
    {"deep-link", kDeepLink},
    {"event", kEvent},
    {"image", kImage},
    {"menu", kMenu},
    {"notification", kNotification},
    {"opener", kOpener},
    {"os", kOs},
    {"path", kPath},
    {"process", kProcess},
    {"resources", kResources},
    {"shell", kShell},
    {"tray", kTray},
    {"updater", kUpdater},
    {"webview", kWebview},
    {"window", kWindow},
}};

// Keys that get six grants instead of three. Each entry is compared by exact text against the
// assembled key, so it must match the "plugin:<group>|<command>" spelling or that key quietly gets
// three. All eight name commands present in kGroups.
constexpr std::array<Names, 8> kGrantedTwice = {
    "plugin:deep-link|get_current",
    "plugin:event|emit",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:notification|is_permission_granted",
    "plugin:notification|request_permission",
    "plugin:window|is_focused",
    "plugin:window|is_maximized",
};

// A failure to compile the window label pattern aborts through expect_ok; the origin is moved in,
// so the caller's value is not used afterwards.
weft::CommandGrant make_grant(weft::GrantOrigin origin) {
    weft::CommandGrant grant;
    grant.window_labels.push_back(weft::expect_ok(weft::GlobPattern::compile(kGrantedWindowLabel)));
    grant.origin = std::move(origin);
    return grant;
}

void append_triple(std::vector<weft::CommandGrant>& grants, std::string_view origin_text,
                   std::string_view origin_wildcard) {
    grants.push_back(make_grant(weft::GrantOrigin::local()));
    grants.push_back(make_grant(weft::expect_ok(weft::GrantOrigin::remote(origin_text))));
    grants.push_back(make_grant(weft::expect_ok(weft::GrantOrigin::remote(origin_wildcard))));
}

}  // namespace

weft::AllowedCommandTable build_allowed_command_table(std::string_view service_origin) {
    auto parsed = weft::Url::parse(service_origin);
    if (!parsed) {
        // On a parse failure the error is swapped for one that quotes the offending text and the
        // parser's own message, so the abort inside expect_ok below says which origin was wrong.
        parsed = weft::fail(weft::concat(
            {"invalid service origin \"", service_origin, "\": ", parsed.error().message()}));
    }
    return build_allowed_command_table(weft::expect_ok(std::move(parsed)));
}

weft::AllowedCommandTable build_allowed_command_table(const weft::Url& service) {
    const std::string origin_text = weft::concat({"https://", service.host()});
    const std::string origin_wildcard = weft::concat({origin_text, "/*"});

    weft::AllowedCommandTable table;
    for (const AllowedGroup& group : kGroups) {
        for (const std::string_view command : group.commands) {
            // Example: group "window" and command "is_focused" give "plugin:window|is_focused";
            // core groups use the bare group name, so no "core:" appears in a key.
            std::string key = "plugin:";
            key.append(group.group).append("|").append(command);
            // Linear search over the eight doubled keys, comparing the whole text.
            const bool twice = std::ranges::find(kGrantedTwice, key) != kGrantedTwice.end();
            std::vector<weft::CommandGrant> grants;
            // Every key gets exactly 3 or 6 grants, so reserving that count avoids regrowth.
            grants.reserve(twice ? 6 : 3);
            append_triple(grants, origin_text, origin_wildcard);
            // The second triple repeats the first with freshly compiled patterns, so a doubled key
            // holds two identical sets of grants.
            if (twice) append_triple(grants, origin_text, origin_wildcard);
            // emplace does not overwrite an existing key, so if two groups ever produced the same
            // key the first one's grants would be kept; with the lists shown every key is
            // distinct.
            table.emplace(std::move(key), std::move(grants));
        }
    }
    return table;
}

}  // namespace tovra
