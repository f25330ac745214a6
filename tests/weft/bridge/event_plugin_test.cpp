// The built-in event group on the headless backend: what pages register, where every event
// goes, and when a page's registrations end.

#include "weft/app/event_plugin.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "weft/app/app_core.hpp"
#include "weft/app/builder.hpp"
#include "weft/backend/headless/headless_backend.hpp"
#include "weft/bridge/bridge_script.hpp"

namespace weft {
namespace {

// What an invoke resolver reported: the ok flag and the JSON text of the result or error.
struct Reply {
    bool ok = false;
    std::string json;
};

class EventPluginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppContext context;
        // Three windows. main and other take part; quiet never listens, which shows events go only
        // where there are listeners.
        for (const char* label : {"main", "other", "quiet"}) {
            WindowSettings settings;
            settings.label = label;
            context.configuration.windows.push_back(settings);
        }
        Builder builder;
        builder.backend(std::make_unique<headless::HeadlessBackend>());
        auto built = std::move(builder).build(std::move(context));
        ASSERT_TRUE(built) << built.error().message();
        app_.emplace(std::move(*built));
        backend_ = &dynamic_cast<headless::HeadlessBackend&>(app_->backend());
        backend_->attach(*core());
        app_->start();
        plugin_ = core()->find_plugin("event");
        ASSERT_NE(plugin_, nullptr);
    }

    void TearDown() override { app_.reset(); }

    [[nodiscard]] std::shared_ptr<detail::AppCore> core() const { return app_->handle().core(); }

    // A command of the group as the page of `webview` sends it, past the access check.
    Reply call(std::string_view command, const std::string& webview, nlohmann::json args) {
        // The reply lives in a shared_ptr captured by the resolver, so it outlives the Invoke and
        // can be read after the pump.
        auto reply = std::make_shared<Reply>();
        Invoke invoke{
            .command = "plugin:event|" + std::string(command),
            .window_label = webview,
            .webview_label = webview,
            .page_url = "https://tovra.app/channels/@me",
            .body = std::move(args),
            .resolver = InvokeResolver([reply](bool ok, std::string json) {
                reply->ok = ok;
                reply->json = std::move(json);
            }),
            .app = app_->handle(),
        };
        // handle returns whether the group knows the command; an unknown one gives false, as the
        // listen_all case below shows.
        EXPECT_TRUE(plugin_->handle(command, invoke)) << command;
        // Pumping runs work queued for the main thread, so the reply is settled before it is
        // copied out.
        backend_->pump();
        return *reply;
    }

    void listen(const std::string& webview, const std::string& event, std::uint64_t id) {
        const Reply reply = call("listen", webview, {{"event", event}, {"handler", id}});
        ASSERT_TRUE(reply.ok) << reply.json;
        // A successful listen answers with the handler id it was given.
        EXPECT_EQ(reply.json, std::to_string(id));
    }

    // The scripts a window's page has run since the last look.
    std::vector<std::string> scripts(const std::string& label) {
        // Pumping first brings queued deliveries into the window's script list.
        backend_->pump();
        auto* window = backend_->window(label);
        // A closed or unknown window yields no scripts instead of failing.
        if (window == nullptr) {
            return {};
        }
        std::vector<std::string> out = std::move(window->scripts);
        // A moved-from vector is valid but in no set state, so clearing it guarantees that the
        // next call sees only newer scripts.
        window->scripts.clear();
        return out;
    }

    [[nodiscard]] const PageListeners& listeners() const {
        return core()->page_events().listeners();
    }

    std::optional<App> app_;
    headless::HeadlessBackend* backend_ = nullptr;
    Plugin* plugin_ = nullptr;
};

TEST_F(EventPluginTest, EveryEventReachesEveryPageListenerOfItsName) {
    listen("main", "desktop:maximize-changed", 1);
    listen("main", "desktop:maximize-changed", 2);
    listen("main", "other-event", 3);
    listen("other", "desktop:maximize-changed", 7);

    // One emit gives one delivery script per window, listing every matching handler of that
    // window: 1 and 2 for main, 7 for other. Listener 3 is for another name and is left out.
    ASSERT_TRUE(app_->handle().emit("desktop:maximize-changed", "true"));
    EXPECT_EQ(scripts("main"), std::vector<std::string>{make_event_delivery_script(
                                   "desktop:maximize-changed", "true", {1, 2})});
    EXPECT_EQ(scripts("other"), std::vector<std::string>{make_event_delivery_script(
                                    "desktop:maximize-changed", "true", {7})});
    EXPECT_TRUE(scripts("quiet").empty());

    // An event with no page listeners runs no script anywhere.
    ASSERT_TRUE(app_->handle().emit("nobody-listens", "1"));
    EXPECT_TRUE(scripts("main").empty());
    EXPECT_TRUE(scripts("other").empty());
}

TEST_F(EventPluginTest, AnEventEmittedOffTheMainThreadIsDeliveredOnIt) {
    listen("main", "desktop:update-available", 1);
    // The emit happens on another thread, and its delivery shows up only after scripts pumps the
    // main thread.
    std::thread([app = app_->handle()] {
        (void)app.emit("desktop:update-available", "\"1.0.6\"");
    }).join();
    EXPECT_EQ(scripts("main"), std::vector<std::string>{make_event_delivery_script(
                                   "desktop:update-available", "\"1.0.6\"", {1})});
}

TEST_F(EventPluginTest, UnlistenAndNavigationEndRegistrations) {
    listen("main", "e", 1);
    listen("main", "e", 2);
    listen("other", "e", 1);

    // Unlisten removes only the registration named by event and id. main keeps 2, and other keeps
    // its own 1.
    const Reply unlistened = call("unlisten", "main", {{"event", "e"}, {"eventId", 1}});
    EXPECT_TRUE(unlistened.ok) << unlistened.json;
    // Unlistening what is not registered is not an error.
    EXPECT_TRUE(call("unlisten", "main", {{"event", "e"}, {"eventId", 42}}).ok);
    ASSERT_TRUE(app_->handle().emit("e", "null"));
    EXPECT_EQ(scripts("main"),
              std::vector<std::string>{make_event_delivery_script("e", "null", {2})});
    (void)scripts("other");

    // A new document in `main` starts without listeners; `other` keeps its own.
    backend_->navigate("main", "weft://localhost/other.html");
    ASSERT_TRUE(app_->handle().emit("e", "null"));
    EXPECT_TRUE(scripts("main").empty());
    EXPECT_EQ(scripts("other"),
              std::vector<std::string>{make_event_delivery_script("e", "null", {1})});
}

TEST_F(EventPluginTest, APageEmitReachesNativeAndPageListenersAndSaysItCameFromAPage) {
    std::vector<Event> heard;
    app_->handle().listen("hello", [&](const Event& e) { heard.push_back(e); });
    listen("other", "hello", 4);

    // A page emit reaches native listeners and the page listeners of each window. main has none
    // for hello, so only other gets a script.
    const Reply reply = call("emit", "main", {{"event", "hello"}, {"payload", {{"n", 1}}}});
    EXPECT_TRUE(reply.ok);
    // emit answers with null.
    EXPECT_EQ(reply.json, "null");
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0].payload, R"({"n":1})");
    // The event records that it came from a page, and which webview sent it.
    EXPECT_EQ(heard[0].source.kind, EventSource::Kind::Page);
    EXPECT_EQ(heard[0].source.webview_label, "main");
    EXPECT_EQ(scripts("other"),
              std::vector<std::string>{make_event_delivery_script("hello", R"({"n":1})", {4})});

    // Without a payload the event carries null.
    EXPECT_TRUE(call("emit", "main", {{"event", "hello"}}).ok);
    ASSERT_EQ(heard.size(), 2U);
    EXPECT_EQ(heard[1].payload, "null");

    // What native code emits says so.
    ASSERT_TRUE(app_->handle().emit("hello", "2"));
    ASSERT_EQ(heard.size(), 3U);
    // Emitted through the handle, the source is Platform.
    EXPECT_EQ(heard[2].source.kind, EventSource::Kind::Platform);
}

TEST_F(EventPluginTest, EmitToReachesOnlyTheTargetsPageButEveryNativeListener) {
    std::vector<std::string> heard;
    app_->handle().listen("poke", [&](const Event& e) {
        heard.push_back(e.payload);
        // An event emitted while the targeted one is delivered goes everywhere.
        if (e.payload == "1") {
            (void)app_->handle().emit("poke", "2");
        }
    });
    listen("main", "poke", 1);
    listen("other", "poke", 1);

    // main sends emit_to aimed at other, so main's page gets only the nested event.
    EXPECT_TRUE(
        call("emit_to", "main", {{"target", "other"}, {"event", "poke"}, {"payload", 1}}).ok);
    // Native listeners hear both: the targeted 1, then the 2 emitted while 1 was being handled.
    EXPECT_EQ(heard, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(scripts("main"),
              std::vector<std::string>{make_event_delivery_script("poke", "2", {1})});
    // The nested event's script comes first because it is emitted while native listeners of the
    // first event run, before the first reaches the page.
    EXPECT_EQ(scripts("other"),
              (std::vector<std::string>{make_event_delivery_script("poke", "2", {1}),
                                        make_event_delivery_script("poke", "1", {1})}));

    // A target with no such webview: native listeners only.
    EXPECT_TRUE(
        call("emit_to", "main", {{"target", "nowhere"}, {"event", "poke"}, {"payload", 3}}).ok);
    EXPECT_EQ(heard.back(), "3");
    EXPECT_TRUE(scripts("main").empty());
    EXPECT_TRUE(scripts("other").empty());
}

TEST_F(EventPluginTest, BadArgumentsAreRefusedWithTheKeyAndCommandNamed) {
    struct Case {
        std::string_view command;
        nlohmann::json args;
        std::string_view key;
    };
    // Each bad case names the offending key. event is missing or not a string. handler is missing,
    // a string, zero, negative or fractional. eventId or target is missing. The body is an array
    // where an object is needed.
    const Case cases[] = {
        {"listen", {{"handler", 1}}, "event"},
        {"listen", {{"event", 5}, {"handler", 1}}, "event"},
        {"listen", {{"event", "e"}}, "handler"},
        {"listen", {{"event", "e"}, {"handler", "1"}}, "handler"},
        {"listen", {{"event", "e"}, {"handler", 0}}, "handler"},
        {"listen", {{"event", "e"}, {"handler", -3}}, "handler"},
        {"listen", {{"event", "e"}, {"handler", 1.5}}, "handler"},
        {"unlisten", {{"event", "e"}}, "eventId"},
        {"emit", {{"payload", 1}}, "event"},
        {"emit_to", {{"event", "e"}}, "target"},
        {"emit_to", {{"target", "main"}}, "event"},
        {"listen", nlohmann::json::array(), "event"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        const Reply reply = call(c.command, "main", c.args);
        EXPECT_FALSE(reply.ok);
        // The error names the key in backticks and names the full command.
        EXPECT_NE(reply.json.find("`" + std::string(c.key) + "`"), std::string::npos) << reply.json;
        EXPECT_NE(reply.json.find("plugin:event|" + std::string(c.command)), std::string::npos);
    }
    // None of the refused listens left a registration behind.
    EXPECT_TRUE(listeners().listeners_of("e").empty());

    Invoke invoke{.command = "plugin:event|listen_all",
                  .window_label = "main",
                  .webview_label = "main",
                  .page_url = "https://tovra.app/",
                  .body = nlohmann::json::object(),
                  .resolver = InvokeResolver([](bool, std::string) {}),
                  .app = app_->handle()};
    // An unknown command in the group is not handled, which the caller sees as false rather than
    // as an error reply.
    EXPECT_FALSE(plugin_->handle("listen_all", invoke));
}

TEST_F(EventPluginTest, AClosedWindowsListenersGoWithIt) {
    listen("other", "e", 1);
    // The close takes effect on the pump, after which the window is gone.
    backend_->request_close("other");
    backend_->pump();
    ASSERT_EQ(backend_->window("other"), nullptr);
    ASSERT_TRUE(app_->handle().emit("e", "1"));
    // The table for e is empty after the emit, so closing the window removed other's registration.
    EXPECT_TRUE(listeners().listeners_of("e").empty());
}

TEST_F(EventPluginTest, TheGroupIsBuiltInAheadOfTheProgramsPlugins) {
    // The builder adds the event group and puts it first, even though this fixture registers no
    // plugins of its own.
    ASSERT_FALSE(core()->plugins().empty());
    EXPECT_EQ(core()->plugins().front()->name(), "event");
}

}  // namespace
}  // namespace weft
