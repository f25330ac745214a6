/*
 * Holds the constant tables of command names and default-set members for the seventeen permission
 * groups, exposed as spans into static storage. Each group's commands feed
 * add_command_permissions, which makes "allow-" and "deny-" permissions from them. Its default
 * members name those permissions (or, for the core group, other groups' sets) to form the
 * manifest's "default" set. The opener is the one group whose default set names a permission not
 * derived from a command, and its URL list backs that permission. The data is constexpr, so the
 * returned spans stay valid for the whole run.
 */
#include "context/permissions/permission_groups.hpp"

#include <array>

namespace tovra {
namespace {

using Names = std::string_view;

// core: no commands; its default set gathers the core groups' default sets.
constexpr std::array<Names, 9> kCoreDefault = {
    "core:path:default",      "core:event:default", "core:window:default",
    "core:webview:default",   "core:app:default",   "core:image:default",
    "core:resources:default", "core:menu:default",  "core:tray:default",
};

// Fifteen commands. Every one gets allow and deny permissions, but the default set below covers
// only eight, leaving out app_hide, app_show, default_window_icon, the two data-store commands,
// set_app_theme and set_dock_visibility.
constexpr std::array<Names, 15> kAppCommands = {
    "app_hide",
    "app_show",
    "bundle_type",
    "default_window_icon",
    "fetch_data_store_identifiers",
    "identifier",
    "name",
    "register_listener",
    "remove_data_store",
    "remove_listener",
    "set_app_theme",
    "set_dock_visibility",
    "supports_multiple_windows",
    "version",
    "weft_version",
};
// Each member is "allow-" plus the hyphen form of a command above, e.g. weft_version gives
// "allow-weft-version"; a member without a matching command would name a permission the manifest
// lacks. These eight are the same app commands granted in allowed_commands.cpp.
constexpr std::array<Names, 8> kAppDefault = {
    "allow-version",         "allow-name",
    "allow-weft-version",    "allow-identifier",
    "allow-bundle-type",     "allow-register-listener",
    "allow-remove-listener", "allow-supports-multiple-windows",
};

constexpr std::array<Names, 4> kEventCommands = {"emit", "emit_to", "listen", "unlisten"};
// All four event commands, in the set's own order rather than byte order.
constexpr std::array<Names, 4> kEventDefault = {"allow-listen", "allow-unlisten", "allow-emit",
                                                "allow-emit-to"};

// The default set below covers all five image commands.
constexpr std::array<Names, 5> kImageCommands = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::array<Names, 5> kImageDefault = {"allow-new", "allow-from-bytes", "allow-from-path",
                                                "allow-rgba", "allow-size"};

constexpr std::array<Names, 22> kMenuCommands = {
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
// All twenty-two menu commands, listed in the set's own order; the command list above is the one
// kept in byte order.
constexpr std::array<Names, 22> kMenuDefault = {
    "allow-new",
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
    "allow-set-icon",
};

constexpr std::array<Names, 8> kPathCommands = {
    "basename", "dirname",   "extname", "is_absolute",
    "join",     "normalize", "resolve", "resolve_directory"};
// Covers all eight path commands.
constexpr std::array<Names, 8> kPathDefault = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute",
};

// A single command; its default set allows it.
constexpr std::array<Names, 1> kResourcesCommands = {"close"};
constexpr std::array<Names, 1> kResourcesDefault = {"allow-close"};

constexpr std::array<Names, 12> kTrayCommands = {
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
// All twelve tray commands, in the set's own order.
constexpr std::array<Names, 12> kTrayDefault = {
    "allow-new",
    "allow-get-by-id",
    "allow-remove-by-id",
    "allow-set-icon",
    "allow-set-menu",
    "allow-set-tooltip",
    "allow-set-title",
    "allow-set-visible",
    "allow-set-temp-dir-path",
    "allow-set-icon-as-template",
    "allow-set-icon-with-as-template",
    "allow-set-show-menu-on-left-click",
};

// Eighteen commands, of which the default set allows only four.
constexpr std::array<Names, 18> kWebviewCommands = {
    "clear_all_browsing_data",
    "create_webview",
    "create_webview_window",
    "get_all_webviews",
    "internal_toggle_devtools",
    "print",
    "reparent",
    "set_webview_auto_resize",
    "set_webview_background_color",
    "set_webview_focus",
    "set_webview_position",
    "set_webview_size",
    "set_webview_zoom",
    "webview_close",
    "webview_hide",
    "webview_position",
    "webview_show",
    "webview_size",
};
// The four webview commands granted in allowed_commands.cpp, and no others.
constexpr std::array<Names, 4> kWebviewDefault = {"allow-get-all-webviews",
                                                  "allow-webview-position", "allow-webview-size",
                                                  "allow-internal-toggle-devtools"};

// Seventy-eight commands, so the manifest holds 156 window permissions.
constexpr std::array<Names, 78> kWindowCommands = {
    "activity_name",
    "available_monitors",
    "center",
    "close",
    "create",
    "current_monitor",
    "cursor_position",
    "destroy",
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
    "request_user_attention",
    "scale_factor",
    "scene_identifier",
    "set_always_on_bottom",
    "set_always_on_top",
    "set_background_color",
    "set_badge_count",
    "set_badge_label",
    "set_closable",
    "set_content_protected",
    "set_cursor_grab",
    "set_cursor_icon",
    "set_cursor_position",
    "set_cursor_visible",
    "set_decorations",
    "set_effects",
    "set_enabled",
    "set_focus",
    "set_focusable",
    "set_fullscreen",
    "set_icon",
    "set_ignore_cursor_events",
    "set_max_size",
    "set_maximizable",
    "set_min_size",
    "set_minimizable",
    "set_overlay_icon",
    "set_position",
    "set_progress_bar",
    "set_resizable",
    "set_shadow",
    "set_simple_fullscreen",
    "set_size",
    "set_size_constraints",
    "set_skip_taskbar",
    "set_theme",
    "set_title",
    "set_title_bar_style",
    "set_visible_on_all_workspaces",
    "show",
    "start_dragging",
    "start_resize_dragging",
    "theme",
    "title",
    "toggle_maximize",
    "unmaximize",
    "unminimize",
};
// Twenty-eight of the window commands. The table in allowed_commands.cpp grants these plus close,
// hide, maximize, minimize, set_focus, show, unmaximize and unminimize.
constexpr std::array<Names, 28> kWindowDefault = {
    "allow-get-all-windows",    "allow-scale-factor",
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
    "allow-scene-identifier",   "allow-internal-toggle-maximize",
};

constexpr std::array<Names, 4> kDeepLinkCommands = {"get_current", "is_registered", "register",
                                                    "unregister"};
// Only get_current is in the default set; is_registered, register and unregister have permissions
// but are not members.
constexpr std::array<Names, 1> kDeepLinkDefault = {"allow-get-current"};

constexpr std::array<Names, 16> kNotificationCommands = {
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
// All sixteen notification commands, in the set's own order.
constexpr std::array<Names, 16> kNotificationDefault = {
    "allow-is-permission-granted",
    "allow-request-permission",
    "allow-notify",
    "allow-register-action-types",
    "allow-register-listener",
    "allow-cancel",
    "allow-get-pending",
    "allow-remove-active",
    "allow-get-active",
    "allow-check-permissions",
    "allow-show",
    "allow-batch",
    "allow-list-channels",
    "allow-delete-channel",
    "allow-create-channel",
    "allow-permission-state",
};

constexpr std::array<Names, 3> kOpenerCommands = {"open_path", "open_url", "reveal_item_in_dir"};
constexpr std::array<Names, 3> kOpenerDefault = {"allow-open-url", "allow-reveal-item-in-dir",
                                                 kOpenerUrlPermission};
// Each becomes one scope value {"url": …} of the opener's URL permission, kept in this order.
constexpr std::array<Names, 4> kOpenerDefaultUrls = {"mailto:*", "tel:*", "http://*", "https://*"};

constexpr std::array<Names, 8> kOsCommands = {"arch",   "exe_extension", "family",   "hostname",
                                              "locale", "os_type",       "platform", "version"};
// Every os command except hostname.
constexpr std::array<Names, 7> kOsDefault = {
    "allow-arch",    "allow-exe-extension", "allow-family", "allow-locale",
    "allow-os-type", "allow-platform",      "allow-version"};

constexpr std::array<Names, 2> kProcessCommands = {"exit", "restart"};
// Both process commands.
constexpr std::array<Names, 2> kProcessDefault = {"allow-exit", "allow-restart"};

constexpr std::array<Names, 5> kShellCommands = {"execute", "kill", "open", "spawn", "stdin_write"};
// Only open is a default member; execute, kill, spawn and stdin_write get permissions but stay
// outside the default set.
constexpr std::array<Names, 1> kShellDefault = {"allow-open"};

constexpr std::array<Names, 4> kUpdaterCommands = {"check", "download", "download_and_install",
                                                   "install"};
// All four updater commands, in the set's own order.
constexpr std::array<Names, 4> kUpdaterDefault = {"allow-check", "allow-download", "allow-install",
                                                  "allow-download-and-install"};

// Seventeen groups in byte order of their names. "core" has no commands, so its manifest holds no
// permissions, only a default set naming other groups' sets as "<group>:default". Names must be
// distinct, since the manifest map is keyed by them.
constexpr std::array<PermissionGroup, 17> kGroups = {{
    {"core", {}, kCoreDefault},
    {"core:app", kAppCommands, kAppDefault},
    {"core:event", kEventCommands, kEventDefault},
    {"core:image", kImageCommands, kImageDefault},
    {"core:menu", kMenuCommands, kMenuDefault},
    {"core:path", kPathCommands, kPathDefault},
    {"core:resources", kResourcesCommands, kResourcesDefault},
    {"core:tray", kTrayCommands, kTrayDefault},
    {"core:webview", kWebviewCommands, kWebviewDefault},
    {"core:window", kWindowCommands, kWindowDefault},
    {"deep-link", kDeepLinkCommands, kDeepLinkDefault},
    {"notification", kNotificationCommands, kNotificationDefault},
    {kOpenerGroup, kOpenerCommands, kOpenerDefault},
    {"os", kOsCommands, kOsDefault},
    {"process", kProcessCommands, kProcessDefault},
    {"shell", kShellCommands, kShellDefault},
    {"updater", kUpdaterCommands, kUpdaterDefault},
}};

}  // namespace

// Returns a view of the static array, valid for the whole run; nothing is copied.
std::span<const PermissionGroup> permission_groups() {
    return kGroups;
}

// A view of static data, in the order the scope values are written.
std::span<const std::string_view> opener_default_urls() {
    return kOpenerDefaultUrls;
}

}  // namespace tovra
