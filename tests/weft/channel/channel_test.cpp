// Channels on the headless backend: what a page's callback receives, in which order, and
// where messages never go (another webview, the next document, a closed window).

#include "weft/app/channel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "weft/app/app_core.hpp"
#include "weft/app/builder.hpp"
#include "weft/backend/headless/headless_backend.hpp"
#include "weft/bridge/bridge_script.hpp"

namespace weft {
namespace {

// Builds an application with two windows, "main" and "other", on the headless backend, then starts
// it. Each page's startup scripts are read and thrown away, so a test sees only the deliveries it
// caused.
class ChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AppContext context;
        for (const char* label : {"main", "other"}) {
            WindowSettings settings;
            settings.label = label;
            context.configuration.windows.push_back(settings);
        }
        Builder builder;
        builder.backend(std::make_unique<headless::HeadlessBackend>());
        auto built = std::move(builder).build(std::move(context));
        ASSERT_TRUE(built) << built.error().message();
        app_.emplace(std::move(*built));
        // The builder owns the backend; this keeps a typed pointer to it for pumping and
        // inspecting windows.
        backend_ = &dynamic_cast<headless::HeadlessBackend&>(app_->backend());
        backend_->attach(*core());
        app_->start();
        (void)scripts("main");
        (void)scripts("other");
    }
    void TearDown() override { app_.reset(); }

    [[nodiscard]] std::shared_ptr<detail::AppCore> core() const { return app_->handle().core(); }

    // The channel argument of a command that `webview`'s page sent with `args`.
    Result<Channel> channel_from(const std::string& webview, InvokeBody args,
                                 std::string_view key = "onEvent") {
        // Poses as the page of `webview` sending a download command. The window and webview labels
        // are the same, and only channel_arg is exercised, so no resolver is given.
        const Invoke invoke{
            .command = "plugin:updater|download",
            .window_label = webview,
            .webview_label = webview,
            .page_url = "https://tovra.app/channels/@me",
            .body = std::move(args),
            .resolver = InvokeResolver(nullptr),
            .app = app_->handle(),
        };
        return invoke.channel_arg(key);
    }

    // The shape a page uses to pass a channel, e.g. reference(41) is
    // {"onEvent":{"__weftChannel":41}}.
    static nlohmann::json reference(std::uint64_t id) {
        return {{"onEvent", {{"__weftChannel", id}}}};
    }

    // The scripts a window's page has run since the last look.
    std::vector<std::string> scripts(const std::string& label) {
        // Pumping first runs any sends queued from other threads. The exchange empties the list,
        // so the next call returns only newer scripts. An unknown or closed window yields an empty
        // list.
        backend_->pump();
        auto* window = backend_->window(label);
        if (window == nullptr) {
            return {};
        }
        return std::exchange(window->scripts, {});
    }

    // Uses the bridge's own script builder, so the tests check order and routing rather than the
    // script's exact text.
    static std::string delivery(std::uint64_t id, std::string_view json) {
        return make_channel_delivery_script(id, json);
    }

    std::optional<App> app_;
    headless::HeadlessBackend* backend_ = nullptr;
};

TEST_F(ChannelTest, MessagesFromAWorkerArriveInOrderInTheCallingPage) {
    auto channel = channel_from("main", reference(41));
    ASSERT_TRUE(channel) << channel.error().message();
    EXPECT_EQ(channel->id(), 41U);
    EXPECT_EQ(channel->webview_label(), "main");

    // 300 sends from another thread. pump_until repeats pump-and-collect until all have arrived,
    // and each one must then match its index i, which proves the order held.
    constexpr int kMessages = 300;
    std::thread worker([channel = *channel] {
        for (int i = 0; i < kMessages; ++i) {
            EXPECT_TRUE(channel.send(R"({"event":"Progress","data":{"chunkLength":)" +
                                     std::to_string(i) + "}}"));
        }
    });
    std::vector<std::string> seen;
    ASSERT_TRUE(backend_->pump_until([&] {
        auto more = scripts("main");
        seen.insert(seen.end(), more.begin(), more.end());
        return seen.size() == kMessages;
    }));
    worker.join();
    for (int i = 0; i < kMessages; ++i) {
        ASSERT_EQ(seen[static_cast<std::size_t>(i)],
                  delivery(41, R"({"event":"Progress","data":{"chunkLength":)" + std::to_string(i) +
                                   "}}"));
    }
    // Not one of the messages leaked to the other webview.
    EXPECT_TRUE(scripts("other").empty());
}

TEST_F(ChannelTest, AMainThreadSendQueuesBehindAWorkersEarlierOne) {
    auto channel = channel_from("main", reference(5));
    ASSERT_TRUE(channel);
    // The worker has finished, but its message waits in the loop's queue until a pump. The main
    // thread's "2" and "3" must queue behind it, giving 1, 2, 3.
    std::thread([channel = *channel] { EXPECT_TRUE(channel.send("1")); }).join();
    // The worker's message waits in the loop's queue; this one must not overtake it.
    EXPECT_TRUE(channel->send("2"));
    EXPECT_TRUE(channel->send("3"));
    EXPECT_EQ(scripts("main"),
              (std::vector<std::string>{delivery(5, "1"), delivery(5, "2"), delivery(5, "3")}));
}

TEST_F(ChannelTest, AChannelReachesOnlyTheWebviewThatPassedIt) {
    // A page naming an id it saw elsewhere still only reaches its own document's callbacks.
    auto mine = channel_from("main", reference(9));
    auto theirs = channel_from("other", reference(9));
    ASSERT_TRUE(mine && theirs);
    EXPECT_TRUE(theirs->send("\"for other\""));
    EXPECT_EQ(scripts("main"), std::vector<std::string>{});
    EXPECT_EQ(scripts("other"), std::vector<std::string>{delivery(9, "\"for other\"")});
}

TEST_F(ChannelTest, ANavigationEndsTheDocumentsChannels) {
    auto channel = channel_from("main", reference(3));
    auto other = channel_from("other", reference(3));
    ASSERT_TRUE(channel && other);
    // Sent before the navigation, carried after it: dropped.
    std::thread([channel = *channel] { EXPECT_TRUE(channel.send("\"late\"")); }).join();
    // The navigation of "main" ends its document's channels, and the queued "late" message is
    // dropped at delivery.
    core()->on_page_navigated("main");
    EXPECT_EQ(scripts("main"), std::vector<std::string>{});

    // Sending after the navigation fails at once, and nothing is queued.
    auto refused = channel->send("\"after\"");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the page's document is gone");
    EXPECT_EQ(scripts("main"), std::vector<std::string>{});

    // The next document's own channels work; the other webview's never stopped.
    auto next = channel_from("main", reference(4));
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->send("1"));
    EXPECT_TRUE(other->send("2"));
    EXPECT_EQ(scripts("main"), std::vector<std::string>{delivery(4, "1")});
    EXPECT_EQ(scripts("other"), std::vector<std::string>{delivery(3, "2")});
}

TEST_F(ChannelTest, AClosedWindowOrAGoneApplicationTakesNothing) {
    auto channel = channel_from("other", reference(8));
    ASSERT_TRUE(channel);
    // After the close is pumped, the window is gone, and sends report the document as gone.
    backend_->request_close("other");
    backend_->pump();
    ASSERT_EQ(backend_->window("other"), nullptr);
    auto refused = channel->send("1");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the page's document is gone");

    // The channel outlives the application, and its send then reports a different error.
    app_.reset();
    refused = channel->send("2");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the application is gone");
}

TEST_F(ChannelTest, OnlyAChannelReferenceIsAChannelArgument) {
    // Only an object holding just "__weftChannel" with a positive integer works. Zero, negative,
    // fractional, string and extra-key forms all fail. Non-object arguments fail before the key is
    // looked at. The message carries a prefix, hence ends_with.
    const std::vector<std::pair<InvokeBody, std::string>> cases = {
        {nlohmann::json::object(),
         "invalid args `onEvent` for command `plugin:updater|download`: command "
         "plugin:updater|download missing required key onEvent"},
        {nlohmann::json{{"onEvent", 1}}, "expected a function"},
        {nlohmann::json{{"onEvent", nullptr}}, "expected a function"},
        {nlohmann::json{{"onEvent", {{"__weftChannel", 0}}}}, "expected a function"},
        {nlohmann::json{{"onEvent", {{"__weftChannel", -1}}}}, "expected a function"},
        {nlohmann::json{{"onEvent", {{"__weftChannel", 1.5}}}}, "expected a function"},
        {nlohmann::json{{"onEvent", {{"__weftChannel", "1"}}}}, "expected a function"},
        {nlohmann::json{{"onEvent", {{"__weftChannel", 1}, {"extra", true}}}},
         "expected a function"},
        {nlohmann::json::array(), "the arguments are not a JSON object"},
        {std::vector<std::uint8_t>{1, 2}, "the arguments are not a JSON object"},
    };
    for (const auto& [args, why] : cases) {
        auto channel = channel_from("main", args);
        ASSERT_FALSE(channel);
        EXPECT_TRUE(channel.error().message().ends_with(why)) << channel.error().message();
    }
    // Messages are JSON, so that the page's parse cannot fail on what native code meant.
    auto channel = channel_from("main", reference(2));
    ASSERT_TRUE(channel);
    // The text is checked as JSON before anything is queued, so nothing reaches the page.
    auto refused = channel->send("{not json");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "a channel message must be JSON text");
    EXPECT_EQ(scripts("main"), std::vector<std::string>{});
}

}  // namespace
}  // namespace weft
