// The access check's origin comes from the core alone, worked out from the URL the backend
// reports the page committed to; and an application is only ever built on a backend it was
// given.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "weft/acl/access_authority.hpp"
#include "weft/acl/allowed_command_table.hpp"
#include "weft/acl/command_grant.hpp"
#include "weft/acl/glob_pattern.hpp"
#include "weft/acl/grant_origin.hpp"
#include "weft/app/app_context.hpp"
#include "weft/app/app_core.hpp"
#include "weft/app/builder.hpp"
#include "weft/app/invoke.hpp"
#include "weft/app/plugin.hpp"
#include "weft/backend/headless/headless_backend.hpp"
#include "weft/config/window_settings.hpp"

namespace weft {
namespace {

// Answers every command it has with true, once the access check has let it through.
class ProbePlugin final : public Plugin {
  public:
    [[nodiscard]] std::string_view name() const override { return "probe"; }
    bool handle(std::string_view, Invoke& invoke) override {
        invoke.resolver.resolve(true);
        return true;
    }
};

CommandGrant grant_to_main(GrantOrigin origin) {
    CommandGrant grant;
    grant.window_labels.push_back(GlobPattern::compile("main").value());
    grant.origin = std::move(origin);
    return grant;
}

class PageOriginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppContext context;
        WindowSettings settings;
        settings.label = "main";
        context.configuration.windows.push_back(settings);
        AllowedCommandTable table;
        table["plugin:probe|local"] = {grant_to_main(GrantOrigin::local())};
        table["plugin:probe|remote"] = {
            grant_to_main(GrantOrigin::remote("https://example.com/*").value())};
        context.authority = AccessAuthority({}, std::move(table));

        Builder builder;
        builder.backend(std::make_unique<headless::HeadlessBackend>());
        builder.plugin(std::make_unique<ProbePlugin>());
        auto built = std::move(builder).build(std::move(context));
        ASSERT_TRUE(built) << built.error().message();
        app_.emplace(std::move(*built));
        backend_ = &dynamic_cast<headless::HeadlessBackend&>(app_->backend());
        backend_->attach(*app_->handle().core());
        app_->start();
    }

    void TearDown() override { app_.reset(); }

    bool allowed(std::string command) {
        auto reply = backend_->invoke("main", std::move(command));
        backend_->pump();
        return reply.get().ok;
    }

    std::optional<App> app_;
    headless::HeadlessBackend* backend_ = nullptr;
};

TEST_F(PageOriginTest, AWindowStartsOnThePageItsSettingsName) {
    // The default `url` is the application's own index, on the local asset origin.
    EXPECT_EQ(backend_->window("main")->page_url, "weft://localhost/index.html");
    EXPECT_TRUE(allowed("plugin:probe|local"));
    EXPECT_FALSE(allowed("plugin:probe|remote"));
}

TEST_F(PageOriginTest, OnlyTheLocalAssetOriginItselfIsLocal) {
    struct Case {
        std::string_view url;
        bool local;
        bool remote;
    };
    // One webview, navigated from case to case: what one page was never sticks to the next.
    const auto cases = std::to_array<Case>({
        {.url = "weft://localhost/index.html", .local = true, .remote = false},
        {.url = "https://example.com/channels/@me", .local = false, .remote = true},
        // The scheme is case-insensitive; the host of a non-special scheme is not.
        {.url = "WEFT://localhost/a?b#c", .local = true, .remote = false},
        {.url = "weft://LOCALHOST/", .local = false, .remote = false},
        {.url = "weft://localhost:8080/", .local = false, .remote = false},
        {.url = "weft://localhost.example.com/", .local = false, .remote = false},
        {.url = "weft://user@localhost/", .local = true, .remote = false},
        {.url = "http://localhost/", .local = false, .remote = false},
        {.url = "https://example.com.evil.test/", .local = false, .remote = false},
        {.url = "https://localhost/weft://localhost/", .local = false, .remote = false},
        {.url = "not a url", .local = false, .remote = false},
        {.url = "", .local = false, .remote = false},
        {.url = "weft://localhost", .local = true, .remote = false},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url));
        backend_->navigate("main", std::string(c.url));
        EXPECT_EQ(allowed("plugin:probe|local"), c.local);
        EXPECT_EQ(allowed("plugin:probe|remote"), c.remote);
    }
}

TEST(Builder, RefusesToBuildWithoutABackend) {
    auto built = Builder().build(AppContext{});
    ASSERT_FALSE(built.has_value());
    EXPECT_NE(built.error().message().find("backend"), std::string::npos);
}

}  // namespace
}  // namespace weft
