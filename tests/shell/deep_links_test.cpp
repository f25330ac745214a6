#include "src/lib/deep_links.hpp"

#include <string>
#include <vector>

#include "shell_fixture.hpp"
#include "src/lib/main_window.hpp"
#include "weft/plugins/single_instance/single_instance_plugin.hpp"

namespace tovra::testing {
namespace {

class DeepLinkTest : public ShellTest {
  protected:
    // The pump lets the hide take effect. Each test then reads the visible flag turning true as
    // the sign that a delivery was accepted.
    void SetUp() override {
        start();
        ASSERT_TRUE(get_main_window(handle())->hide());
        backend().pump();
        ASSERT_FALSE(main_window().visible);
    }
    void deliver(const std::string& payload) const {
        // Emitting through the handle plays the platform's delivery, and the pump lets the
        // listener run on the event loop before any check.
        ASSERT_TRUE(handle().emit("deep-link://new-url", payload));
        backend().pump();
    }
};

TEST_F(DeepLinkTest, MalformedDeliveriesAreDroppedWhole) {
    const auto seen = record("desktop:deep-link");
    // Each payload fails a different way: not JSON, not an array, a non-string element, a relative
    // URL, trailing text, an unterminated array, an unparsable host, or a byte that is not UTF-8.
    // A single bad element drops the whole list, including its valid first URL.
    for (const std::string payload :
         {"", "  ", "null", "{}", "\"tovra://a\"", "[1]", "[\"tovra://a\",null]",
          "[\"tovra://a\",\"relative/path\"]", "[\"tovra://a\"] x", "[\"tovra://a\"",
          "[\"tovra://a\"][]", "[\"http://[::1\"]", "[\"tovra://\xff\"]"}) {
        deliver(payload);
        EXPECT_FALSE(main_window().visible) << payload;
    }
    EXPECT_TRUE(seen->empty());
}

TEST_F(DeepLinkTest, ValidDeliveriesShowTheWindowAndReachThePageSerialisedInOrder) {
    const auto seen = record("desktop:deep-link");
    // An empty array counts as valid: the window is shown and focused, and "[]" is forwarded.
    deliver("[]");
    EXPECT_TRUE(main_window().visible);
    EXPECT_TRUE(main_window().focused);

    ASSERT_TRUE(get_main_window(handle())->hide());
    backend().pump();
    // Blanks around and between elements are accepted. The re-emitted text is compact, with scheme
    // and host lower-cased, an empty path made "/", the JSON escape decoded to "b" and the blank
    // percent-encoded.
    deliver(
        " \t[\"tovra://channels/123/456?x=1\" ,\n\"HTTPS://Example.COM\",\"tovra://a/\\u0062 "
        "c\"]\r\n");
    EXPECT_TRUE(main_window().visible);
    EXPECT_EQ(*seen,
              (std::vector<std::string>{
                  "[]",
                  R"(["tovra://channels/123/456?x=1","https://example.com/","tovra://a/b%20c"])",
              }));
}

TEST_F(DeepLinkTest, LinksOfASecondLaunchAreEmittedAndKeptAsTheCurrentLinks) {
    EXPECT_EQ(call("plugin:deep-link|get_current").json, "null");
    const auto seen = record("desktop:deep-link");
    // forward() acts as if a second launch had passed these arguments to this running copy.
    const auto forwarders = handle().try_state<weft::plugins::SecondLaunchForwarders>();
    ASSERT_TRUE(forwarders);

    // Nothing of the program's scheme: no delivery at all.
    forwarders->forward({"tovra://program/path", "--flag", "https://example.com/"});
    backend().pump();
    EXPECT_TRUE(seen->empty());
    EXPECT_FALSE(main_window().visible);

    forwarders->forward({"/usr/bin/tovra", "TOVRA://x/1", "other", "tovra:y", "relative"});
    backend().pump();
    EXPECT_EQ(*seen, (std::vector<std::string>{R"(["tovra://x/1","tovra:y"])"}));
    EXPECT_TRUE(main_window().visible);
    // The kept list replaces the earlier null as the current links.
    EXPECT_EQ(call("plugin:deep-link|get_current").json, R"(["tovra://x/1","tovra:y"])");
}

TEST_F(DeepLinkTest, APageCannotPassItsOwnEventOffAsADeepLink) {
    const auto seen = record("desktop:deep-link");
    // The page may emit events, under any name; the deep-link handler hears only the platform.
    const auto reply = call("plugin:event|emit",
                            R"({"event":"deep-link://new-url","payload":["tovra://forged"]})");
    ASSERT_TRUE(reply.ok) << reply.json;
    backend().pump();
    EXPECT_TRUE(seen->empty());
    EXPECT_FALSE(main_window().visible);
    EXPECT_EQ(call("plugin:deep-link|get_current").json, "null");
}

using ColdStartTest = ShellTest;

TEST_F(ColdStartTest, LinksOnTheFirstLaunchsCommandLineReachThePageOnceSetUp) {
    build({}, {"/usr/bin/tovra-desktop", "--flag", "tovra://channels/1?x=1", "https://example.com/",
               "TOVRA://Second"});
    // Registered before the setup step, as a page-side listener would be there already.
    const auto seen = record("desktop:deep-link");
    launch();
    backend().pump();
    EXPECT_EQ(*seen, (std::vector<std::string>{R"(["tovra://channels/1?x=1","tovra://Second"])"}));
    EXPECT_TRUE(main_window().visible);
    EXPECT_TRUE(main_window().focused);
    EXPECT_EQ(call("plugin:deep-link|get_current").json,
              R"(["tovra://channels/1?x=1","tovra://Second"])");
}

TEST_F(ColdStartTest, AFirstLaunchWithoutLinksDeliversNothing) {
    build({}, {"/usr/bin/tovra-desktop", "tovra-desktop://not-ours", "relative"});
    const auto seen = record("desktop:deep-link");
    launch();
    backend().pump();
    EXPECT_TRUE(seen->empty());
    EXPECT_EQ(call("plugin:deep-link|get_current").json, "null");
}

}  // namespace
}  // namespace tovra::testing
