#include "context/permissions/allowed_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "context/permissions/permission_manifests.hpp"
#include "weft/acl/access_authority.hpp"
#include "weft/url/url.hpp"

namespace {

using Strings = std::vector<std::string>;

constexpr std::string_view kOrigin = "https://tovra.app";

const weft::AccessAuthority& authority() {
    static const weft::AccessAuthority a(tovra::build_permission_manifests(),
                                         tovra::build_allowed_command_table(kOrigin));
    return a;
}
const weft::AllowedCommandTable& table() {
    return authority().allowed_commands;
}

Strings expected_keys() {
    const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> groups = {
        {"app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
          "supports_multiple_windows", "version", "weft_version"}},
        {"deep-link", {"get_current"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append",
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
          "text"}},
        {"notification",
         {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
          "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
          "register_action_types", "register_listener", "remove_active", "request_permission",
          "show"}},
        {"opener", {"open_url"}},
        {"os", {"arch", "platform", "version"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"process", {"exit", "restart"}},
        {"resources", {"close"}},
        {"shell", {"open"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
          "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
          "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"updater", {"check", "download", "download_and_install", "install"}},
        {"webview",
         {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window",
         {"activity_name",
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
          "unminimize"}},
    };
    Strings keys;
    for (const auto& [group, commands] : groups) {
        for (auto c : commands)
            keys.push_back("plugin:" + std::string(group) + "|" + std::string(c));
    }
    return keys;
}

const std::set<std::string> kTwice = {"plugin:deep-link|get_current",
                                      "plugin:event|emit",
                                      "plugin:event|listen",
                                      "plugin:event|unlisten",
                                      "plugin:notification|is_permission_granted",
                                      "plugin:notification|request_permission",
                                      "plugin:window|is_focused",
                                      "plugin:window|is_maximized"};

TEST(AllowedCommandTable, KeysInByteOrder) {
    Strings keys;
    for (const auto& [key, grants] : table()) keys.push_back(key);
    const Strings expected = expected_keys();
    EXPECT_EQ(keys.size(), 128u);
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(std::ranges::is_sorted(expected));
    // The platform-version command sorts after "version" in its group.
    EXPECT_EQ(keys[6], "plugin:app|version");
    EXPECT_EQ(keys[7], "plugin:app|weft_version");
}

TEST(AllowedCommandTable, GrantTriplesAndTheEightKeysGrantedTwice) {
    std::size_t grants = 0, local = 0, remote = 0, doubled = 0;
    std::set<const void*> patterns;
    for (const auto& [key, list] : table()) {
        const bool twice = kTwice.contains(key);
        doubled += twice ? 1 : 0;
        ASSERT_EQ(list.size(), twice ? 6u : 3u) << key;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const weft::CommandGrant& g = list[i];
            EXPECT_FALSE(g.scope_id) << key;
            EXPECT_TRUE(g.webview_labels.empty()) << key;
            ASSERT_EQ(g.window_labels.size(), 1u) << key;
            EXPECT_EQ(g.window_labels.front().text(), "main") << key;
            switch (i % 3) {
                case 0:
                    EXPECT_TRUE(g.origin.is_local()) << key;
                    ++local;
                    break;
                case 1:
                    EXPECT_TRUE(g.origin.is_remote()) << key;
                    EXPECT_EQ(g.origin.pattern_text(), "https://tovra.app") << key;
                    ++remote;
                    break;
                default:
                    EXPECT_TRUE(g.origin.is_remote()) << key;
                    EXPECT_EQ(g.origin.pattern_text(), "https://tovra.app/*") << key;
                    ++remote;
                    break;
            }
            if (g.origin.is_remote()) patterns.insert(g.origin.pattern().get());
            ++grants;
        }
    }
    EXPECT_EQ(doubled, 8u);
    EXPECT_EQ(grants, 408u);
    EXPECT_EQ(local, 136u);
    EXPECT_EQ(remote, 272u);
    // Every remote grant compiled its own pattern.
    EXPECT_EQ(patterns.size(), 272u);
}

TEST(AllowedCommandTable, AuthorityAroundTheTable) {
    const auto& a = authority();
    EXPECT_EQ(a.manifests.size(), 17u);
    EXPECT_TRUE(a.denied_commands.empty());
    EXPECT_TRUE(a.command_scopes.empty());
    EXPECT_TRUE(a.global_scopes.empty());
    EXPECT_TRUE(a.command_scope_cache.empty());
    EXPECT_EQ(a.global_scope_cache.size(), 0u);
    EXPECT_FALSE(a.check_app_commands);
}

// The core groups' default sets allow exactly the table's keys of that group; the window group
// adds eight commands that change a window.
TEST(AllowedCommandTable, AgreesWithTheCoreDefaultSets) {
    for (const auto& [group, m] : authority().manifests) {
        if (!group.starts_with("core:")) continue;
        const std::string short_name = group.substr(5);
        std::set<std::string> allowed;
        for (const std::string& member : m.default_set->members) {
            for (const std::string& c : m.permissions.at(member).commands_allow) {
                allowed.insert("plugin:" + short_name + "|" + c);
            }
        }
        if (short_name == "window") {
            for (auto c : {"close", "hide", "maximize", "minimize", "set_focus", "show",
                           "unmaximize", "unminimize"}) {
                allowed.insert("plugin:window|" + std::string(c));
            }
        }
        std::set<std::string> in_table;
        for (const auto& [key, grants] : table()) {
            if (key.starts_with("plugin:" + short_name + "|")) in_table.insert(key);
        }
        EXPECT_EQ(allowed, in_table) << group;
    }
}

// Every key: both remote grants (of each triple) from the main window on the service's page,
// the local grant (of each triple) on a local page, nothing for any other window.
TEST(AllowedCommandTable, EveryKeyAgainstTheAccessCheck) {
    const weft::Url page = weft::Url::parse("https://tovra.app/channels/@me").value();
    for (const auto& [key, grants] : table()) {
        const std::size_t triples = grants.size() / 3;
        const auto remote =
            authority().resolve_access(key, {"main", "main", weft::PageOrigin::remote(page)});
        ASSERT_TRUE(remote) << key;
        EXPECT_EQ(remote->size(), 2 * triples) << key;
        for (const auto& g : *remote) EXPECT_TRUE(g.origin.is_remote()) << key;
        const auto local =
            authority().resolve_access(key, {"main", "main", weft::PageOrigin::local()});
        ASSERT_TRUE(local) << key;
        EXPECT_EQ(local->size(), triples) << key;
        const auto other =
            authority().resolve_access(key, {"other", "main", weft::PageOrigin::remote(page)});
        ASSERT_FALSE(other) << key;
        EXPECT_EQ(other.error().message(), "Command " + key + " not allowed by ACL");
    }
}

struct Decision {
    std::string_view command;
    std::string_view window;
    std::optional<std::string_view> page;  // absent: a local page
    int grants;                            // -1: refused; 0 with a non-plugin command: not checked
    std::string_view why;
};

void PrintTo(const Decision& d, std::ostream* os) {
    *os << d.command << " from " << d.window << " on " << (d.page ? *d.page : "a local page")
        << " (" << d.why << ")";
}

class Decide : public testing::TestWithParam<Decision> {};

TEST_P(Decide, AsTheStandardsSay) {
    const Decision& d = GetParam();
    std::optional<weft::Url> url;
    if (d.page) {
        auto parsed = weft::Url::parse(*d.page);
        ASSERT_TRUE(parsed) << *d.page << ": " << parsed.error().message();
        url = std::move(*parsed);
    }
    const weft::CallerContext caller{
        d.window, d.window, url ? weft::PageOrigin::remote(*url) : weft::PageOrigin::local()};
    const auto result = authority().resolve_access(d.command, caller);
    if (d.grants < 0) {
        ASSERT_FALSE(result) << d.why;
        EXPECT_EQ(result.error().message(),
                  "Command " + std::string(d.command) + " not allowed by ACL");
    } else {
        ASSERT_TRUE(result) << d.why << ": " << result.error().message();
        EXPECT_EQ(result->size(), static_cast<std::size_t>(d.grants)) << d.why;
    }
}

constexpr std::string_view kClose = "plugin:window|close";

INSTANTIATE_TEST_SUITE_P(
    ServiceTable, Decide,
    testing::Values(
        Decision{kClose, "main", "https://tovra.app/channels/@me", 2, "the service's page"},
        Decision{kClose, "main", "https://tovra.app", 2, "bare origin: path \"/\""},
        Decision{kClose, "main", "https://tovra.app/", 2, "bare origin"},
        Decision{kClose, "main", "https://tovra.app/channels/@me?tab=1", 2, "with a query"},
        Decision{kClose, "main", "https://tovra.app/channels/@me#top", 2, "with a fragment"},
        Decision{kClose, "main", std::nullopt, 1, "local page: the local grant alone"},
        Decision{kClose, "Main", "https://tovra.app/channels/@me", -1, "label differs in case"},
        Decision{kClose, "main ", "https://tovra.app/channels/@me", -1, "label with a blank"},
        Decision{kClose, "other", "https://tovra.app/channels/@me", -1, "another window"},
        Decision{kClose, "other", std::nullopt, -1, "another window, local page"},
        Decision{kClose, "main", "http://tovra.app/channels/@me", -1, "protocol http is not https"},
        Decision{kClose, "main", "https://www.tovra.app/", -1, "subdomain: hostname is exact"},
        Decision{kClose, "main", "https://tovra.app.evil.example/", -1, "another host"},
        Decision{kClose, "main", "https://evil.example/?https://tovra.app", -1,
                 "origin in the query"},
        Decision{kClose, "main", "https://evil.example/https://tovra.app/", -1,
                 "origin in the path"},
        Decision{kClose, "main", "https://tovra.app:8443/", -1,
                 "non-default port: pattern port is empty"},
        Decision{kClose, "main", "https://tovra.app:443/", 2,
                 "the default port is dropped by the URL parser"},
        Decision{kClose, "main", "https://tovra.app@evil.example/", -1,
                 "userinfo: the host is evil.example, tovra.app is the username"},
        Decision{kClose, "main", "https://user:secret@tovra.app/", 2,
                 "credentials on the service host: username and password are wildcards"},
        Decision{kClose, "main", "https://tovra.app./", -1,
                 "trailing dot: the host parser keeps it, hostname \"tovra.app.\" differs"},
        Decision{kClose, "main", "https://TOVRA.APP/Channels", 2,
                 "capitals: the host parser lower-cases the domain"},
        Decision{kClose, "main", "https://tovra%2Eapp/", 2,
                 "percent-encoded host: the host parser decodes it first"},
        Decision{kClose, "main", "https://tovra\u3002app/", 2,
                 "ideographic full stop: domain to ASCII maps it to a dot"},
        Decision{"plugin:window|start_dragging", "main", "https://tovra.app/channels/@me", -1,
                 "not granted"},
        Decision{"plugin:window|set_title", "main", "https://tovra.app/channels/@me", -1,
                 "not granted"},
        Decision{"plugin:os|hostname", "main", "https://tovra.app/channels/@me", -1, "not granted"},
        Decision{"plugin:shell|execute", "main", "https://tovra.app/channels/@me", -1,
                 "not granted"},
        Decision{"plugin:opener|open_path", "main", "https://tovra.app/channels/@me", -1,
                 "not granted"},
        Decision{"plugin:window|Close", "main", "https://tovra.app/channels/@me", -1, "key case"},
        Decision{"plugin:window|close ", "main", "https://tovra.app/channels/@me", -1, "key blank"},
        Decision{"plugin:event|listen", "main", "https://tovra.app/channels/@me", 4,
                 "granted twice"},
        Decision{"plugin:event|listen", "main", std::nullopt, 2, "granted twice, local"},
        Decision{"get_desktop_info", "other", "https://evil.example/", 0,
                 "the program's own: not checked"},
        Decision{"get_desktop_info", "main", std::nullopt, 0, "the program's own: not checked"},
        Decision{"window_close", "", "http://127.0.0.1:1/", 0, "the program's own: not checked"}));

TEST(AllowedCommandTable, ServiceOriginWithAPortGrantsThatPortOnly) {
    const weft::AccessAuthority loopback(
        {}, tovra::build_allowed_command_table("https://127.0.0.1:8443"));
    const auto& grants = loopback.allowed_commands.at(std::string(kClose));
    EXPECT_EQ(grants[1].origin.pattern_text(), "https://127.0.0.1:8443");
    EXPECT_EQ(grants[2].origin.pattern_text(), "https://127.0.0.1:8443/*");
    const auto decide = [&](std::string_view page) {
        const weft::Url url = weft::Url::parse(page).value();
        return loopback.resolve_access(kClose, {"main", "main", weft::PageOrigin::remote(url)})
            .has_value();
    };
    EXPECT_TRUE(decide("https://127.0.0.1:8443/channels/@me"));
    EXPECT_FALSE(decide("https://127.0.0.1/channels/@me"));
    EXPECT_FALSE(decide("https://127.0.0.1:8444/channels/@me"));
}

TEST(AllowedCommandTable, OriginTextKeepsOnlyTheHost) {
    const auto built = tovra::build_allowed_command_table("https://tovra.app/channels/@me?x#y");
    EXPECT_EQ(built.at(std::string(kClose))[1].origin.pattern_text(), "https://tovra.app");
}

TEST(AllowedCommandTableDeathTest, AnUnparsableServiceOriginAborts) {
    EXPECT_DEATH(tovra::build_allowed_command_table("not a url"),
                 "a parse that may not fail failed: invalid service origin \"not a url\": ");
}

}  // namespace
