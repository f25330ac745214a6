/*
 * Tests how AccessAuthority decides a command call: from the command name and the caller's window
 * label, webview label and page origin, resolve_access returns the matching grants from a
 * hand-made allowed-command table, an empty list when the command needs no check, or the error
 * "Command X not allowed by ACL". A grant fits when one of its window or webview label globs
 * matches and its origin fits the page, local grants only fitting local pages. Other cases cover
 * which commands need a check (the "plugin:" prefix and check_app_commands), denied entries, the
 * identity of the returned patterns and moving the authority.
 */
#include "weft/acl/access_authority.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weft/url/url.hpp"

namespace {

weft::GlobPattern glob(std::string_view text) {
    // Every pattern used in these tests compiles.
    return weft::GlobPattern::compile(text).value();
}

// An empty label list adds no way to match by that label; a remote text is compiled into a URL
// pattern, while nullopt gives a grant that only fits local pages.
weft::CommandGrant grant(std::vector<std::string_view> windows,
                         std::vector<std::string_view> webviews,
                         std::optional<std::string_view> remote) {
    weft::CommandGrant g;
    for (auto w : windows) g.window_labels.push_back(glob(w));
    for (auto w : webviews) g.webview_labels.push_back(glob(w));
    g.origin = remote ? weft::GrantOrigin::remote(*remote).value() : weft::GrantOrigin::local();
    return g;
}

// plugin:win|close holds a local grant and two remote ones, in that order, all for window "main";
// own_command has no plugin prefix, so its grant only matters once app commands are checked.
weft::AccessAuthority make_authority() {
    weft::AllowedCommandTable table;
    table["plugin:win|close"] = {grant({"main"}, {}, std::nullopt),
                                 grant({"main"}, {}, "https://example.com"),
                                 grant({"main"}, {}, "https://example.com/*")};
    // Granted by the webview's label alone.
    table["plugin:win|probe"] = {grant({}, {"probe-*"}, "https://example.com")};
    table["plugin:win|local_only"] = {grant({"*"}, {}, std::nullopt)};
    table["own_command"] = {grant({"main"}, {}, std::nullopt)};
    return weft::AccessAuthority({}, std::move(table));
}

struct Decision {
    std::string_view command;
    std::string_view window;
    std::string_view webview;
    std::optional<std::string_view> page;  // absent: a local page
    // The number of grants resolve_access is expected to hand back, or -1 when the call must be
    // refused.
    int grants;                            // -1: refused
};

// Lets the test framework print a failing case as command, labels and page instead of raw bytes.
void PrintTo(const Decision& d, std::ostream* os) {
    *os << d.command << " from " << d.window << "/" << d.webview << " on "
        << (d.page ? *d.page : "a local page");
}

class AccessDecision : public testing::TestWithParam<Decision> {
  protected:
    // Built once and shared by every case; the cases only call resolve_access on it as a const
    // object.
    static inline const weft::AccessAuthority authority = make_authority();
};

TEST_P(AccessDecision, FollowsTheTable) {
    const Decision& d = GetParam();
    std::optional<weft::Url> url;
    // A case with a page becomes a remote caller with the parsed URL; one without a page becomes a
    // local caller.
    if (d.page) url = weft::Url::parse(*d.page).value();
    const weft::CallerContext caller{
        d.window, d.webview, url ? weft::PageOrigin::remote(*url) : weft::PageOrigin::local()};
    const auto result = authority.resolve_access(d.command, caller);
    if (d.grants < 0) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(),
                  "Command " + std::string(d.command) + " not allowed by ACL");
    } else {
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(result->size(), static_cast<std::size_t>(d.grants));
    }
}

INSTANTIATE_TEST_SUITE_P(
    HandMadeTable, AccessDecision,
    testing::Values(
        // Remote page of the granted origin: both remote grants, not the local one.
        Decision{"plugin:win|close", "main", "main", "https://example.com/a/b?c#d", 2},
        Decision{"plugin:win|close", "main", "main", "https://example.com", 2},
        // Local page: the local grant alone.
        Decision{"plugin:win|close", "main", "main", std::nullopt, 1},
        // Window label: exact and case-sensitive.
        Decision{"plugin:win|close", "Main", "main", "https://example.com/", -1},
        Decision{"plugin:win|close", "main ", "main", "https://example.com/", -1},
        Decision{"plugin:win|close", "other", "main", std::nullopt, -1},
        // The webview's own label is not the window's.
        Decision{"plugin:win|close", "other", "main", "https://example.com/", -1},
        // Other origins.
        Decision{"plugin:win|close", "main", "main", "https://example.org/", -1},
        Decision{"plugin:win|close", "main", "main", "http://example.com/", -1},
        // A webview-label pattern grants by itself.
        Decision{"plugin:win|probe", "any", "probe-1", "https://example.com/", 1},
        Decision{"plugin:win|probe", "probe-1", "main", "https://example.com/", -1},
        // A local grant never fits a remote page, whatever the label.
        Decision{"plugin:win|local_only", "w", "w", std::nullopt, 1},
        Decision{"plugin:win|local_only", "w", "w", "https://example.com/", -1},
        // Keys are exact.
        Decision{"plugin:win|Close", "main", "main", std::nullopt, -1},
        Decision{"plugin:win|close ", "main", "main", std::nullopt, -1},
        Decision{"plugin:win|missing", "main", "main", std::nullopt, -1},
        // Commands without the plugin prefix are not checked: no look-up, no grants.
        Decision{"own_command", "anyone", "x", "https://example.org/", 0},
        Decision{"not_in_table", "anyone", "x", std::nullopt, 0},
        // The channel-data fetch command is never refused.
        Decision{weft::kChannelDataFetchCommand, "anyone", "x", "https://example.org/", 0}));

// For a remote page of the granted origin the local grant is skipped and both remote grants come
// back in table order, holding the same compiled pattern objects as the table (compared by
// pointer) rather than copies.
TEST(AccessAuthority, HandsOnMatchingGrantsInTableOrderSharingTheirPatterns) {
    const weft::AccessAuthority authority = make_authority();
    const weft::Url url = weft::Url::parse("https://example.com/channels/@me").value();
    const auto grants = authority.resolve_access("plugin:win|close",
                                                 {"main", "main", weft::PageOrigin::remote(url)});
    ASSERT_TRUE(grants);
    ASSERT_EQ(grants->size(), 2u);
    const auto& stored = authority.allowed_commands.at("plugin:win|close");
    EXPECT_EQ((*grants)[0].origin.pattern_text(), "https://example.com");
    EXPECT_EQ((*grants)[1].origin.pattern_text(), "https://example.com/*");
    EXPECT_EQ((*grants)[0].origin.pattern().get(), stored[1].origin.pattern().get());
    EXPECT_EQ((*grants)[1].origin.pattern().get(), stored[2].origin.pattern().get());
}

// Only an exact-case "plugin:" prefix needs a check by default, even with nothing after it, and
// check_app_commands starts out false.
TEST(AccessAuthority, PluginPrefixDecidesWhatIsChecked) {
    weft::AccessAuthority authority = make_authority();
    EXPECT_FALSE(authority.check_app_commands);
    EXPECT_TRUE(authority.requires_check("plugin:win|close"));
    EXPECT_TRUE(authority.requires_check("plugin:"));
    EXPECT_FALSE(authority.requires_check("get_desktop_info"));
    EXPECT_FALSE(authority.requires_check("Plugin:win|close"));

    // With app commands checked, the program's own commands need a grant too.
    authority.check_app_commands = true;
    EXPECT_TRUE(authority.requires_check("get_desktop_info"));
    const weft::CallerContext main_local{"main", "main", weft::PageOrigin::local()};
    // get_desktop_info has no table entry, so with the flag on it is refused, while own_command
    // now resolves through its grant for window "main".
    EXPECT_EQ(authority.resolve_access("get_desktop_info", main_local).error().message(),
              "Command get_desktop_info not allowed by ACL");
    EXPECT_EQ(authority.resolve_access("own_command", main_local)->size(), 1u);
}

TEST(AccessAuthority, DeniedCommandsGetNoGrants) {
    weft::AccessAuthority authority = make_authority();
    // The denied entry names window "nobody", yet the call from "main" is refused, while a command
    // with no denied entry still resolves.
    authority.denied_commands["plugin:win|close"] = {grant({"nobody"}, {}, std::nullopt)};
    const weft::CallerContext main_local{"main", "main", weft::PageOrigin::local()};
    EXPECT_EQ(authority.resolve_access("plugin:win|close", main_local).error().message(),
              "Command plugin:win|close not allowed by ACL");
    EXPECT_TRUE(authority.resolve_access("plugin:win|local_only", main_local));
}

// The moved-to authority keeps the table: "main" gets the single local grant of close and window
// "x" gets none.
TEST(AccessAuthority, MovedAuthorityDecidesTheSame) {
    weft::AccessAuthority first = make_authority();
    const weft::AccessAuthority moved = std::move(first);
    const weft::CallerContext main_local{"main", "main", weft::PageOrigin::local()};
    EXPECT_EQ(moved.resolve_access("plugin:win|close", main_local)->size(), 1u);
    EXPECT_FALSE(moved.resolve_access("plugin:win|close", {"x", "x", weft::PageOrigin::local()}));
}

}  // namespace
