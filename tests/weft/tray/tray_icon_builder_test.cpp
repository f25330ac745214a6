/*
 * Tests tray icon creation on the headless backend. SetUp builds a fresh App for each test and
 * attaches the backend to the app's core. Each test then creates icons through TrayIconBuilder and
 * inspects or drives them through the backend's list of trays. The backend's fail and send_* calls
 * let a test refuse a creation step or inject a platform event. The cases cover defaults, image
 * checks and copying, id uniqueness, which handlers hear which events, and how long the App keeps
 * stored handlers alive.
 */
#include "weft/app/tray_icon_builder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "weft/app/app_core.hpp"
#include "weft/app/builder.hpp"
#include "weft/app/menu_items.hpp"
#include "weft/backend/headless/headless_backend.hpp"
#include "weft/backend/headless/headless_tray.hpp"

namespace weft {
namespace {

// An application of no program at all on the headless backend, the test thread as its main
// thread.
class TrayIconBuilderTest : public ::testing::Test {
  protected:
    // The raw backend pointer is taken before the unique_ptr is moved into the builder, so tests
    // can still reach the backend the App owns. The pointer stays valid only while app_ holds the
    // App.
    void SetUp() override {
        auto backend = std::make_unique<headless::HeadlessBackend>();
        backend_ = backend.get();
        Builder builder;
        builder.backend(std::move(backend));
        // build is called on an rvalue, so the builder is spent afterwards; a failure stops the
        // test at the next line and prints the error's message.
        auto built = std::move(builder).build(AppContext{});
        ASSERT_TRUE(built.has_value()) << built.error().message();
        app_.emplace(std::move(*built));
        // attach must come after the App exists, because it needs the core reached through the
        // app's handle.
        backend_->attach(*app_->handle().core());
    }
    // Destroys the App and the backend it owns, so backend_ must not be used after this.
    void TearDown() override { app_.reset(); }

    [[nodiscard]] AppHandle handle() const { return app_->handle(); }

    // Held in an optional so SetUp can construct the App late and a test can end it early, as the
    // lifetime test does.
    std::optional<App> app_;
    // Non-owning; the App owns the backend.
    headless::HeadlessBackend* backend_ = nullptr;
};

TEST_F(TrayIconBuilderTest, StartsFromThePlatformDefaults) {
    const TrayIconBuilder builder;
    const TrayIconAttributes& defaults = builder.attributes();
    EXPECT_FALSE(defaults.image.has_value());
    EXPECT_FALSE(defaults.tooltip.has_value());
    EXPECT_FALSE(defaults.title.has_value());
    EXPECT_FALSE(defaults.icon_is_template);
    EXPECT_FALSE(defaults.menu.has_value());
    EXPECT_TRUE(defaults.menu_on_left_click);

    // Both builds pass no id and must still succeed, so the backend has to assign a distinct id to
    // each.
    ASSERT_TRUE(TrayIconBuilder().build(handle()).has_value());
    ASSERT_TRUE(TrayIconBuilder().build(handle()).has_value());
    const auto trays = backend_->trays();
    ASSERT_EQ(trays.size(), 2U);
    // Ids of the platform's choosing, one per icon.
    EXPECT_FALSE(trays[0]->id().empty());
    EXPECT_NE(trays[0]->id(), trays[1]->id());
}

TEST_F(TrayIconBuilderTest, AnImageThatIsNotAWholeRgbaPictureLeavesTheIconWithout) {
    // 16 bytes is exactly a 2 x 2 RGBA picture at four bytes per pixel.
    const std::vector<std::uint8_t> pixels(16, 0x7f);
    struct Case {
        const char* what;
        std::size_t bytes;
        std::uint32_t width;
        std::uint32_t height;
        bool kept;
    };
    // An image is kept only when the byte count equals width * height * 4 and both sides are
    // nonzero. "long" has 16 bytes for a 1 x 2 picture that needs 8, and "short" has 15 bytes for
    // a 2 x 2 picture that needs 16.
    for (const Case c : {Case{"2 x 2", 16, 2, 2, true}, Case{"short", 15, 2, 2, false},
                         Case{"long", 16, 1, 2, false}, Case{"no width", 0, 0, 2, false},
                         Case{"no height", 0, 2, 0, false},
                         // Far wider than any panel: refused before its size is reckoned.
                         Case{"overflowing", 16, 0x40000001U, 1, false}}) {
        TrayIconBuilder builder;
        // first(c.bytes) trims the shared 16-byte buffer to each case's length.
        builder.icon(Image{std::span(pixels).first(c.bytes), c.width, c.height});
        EXPECT_EQ(builder.attributes().image.has_value(), c.kept) << c.what;
    }
    // The pixels are copied: the icon outlives what they came from.
    TrayIconBuilder builder;
    {
        // transient dies at the end of this block, so the check after it proves the builder stored
        // its own copy of the pixels.
        std::vector<std::uint8_t> transient(16, 0x11);
        builder.icon(Image{transient, 2, 2});
    }
    ASSERT_TRUE(builder.attributes().image.has_value());
    EXPECT_EQ(builder.attributes().image->rgba, std::vector<std::uint8_t>(16, 0x11));
}

// The second build with a taken id fails with a message naming that id, and the backend still
// holds only the first tray.
TEST_F(TrayIconBuilderTest, IdsAreUniqueWithinTheApplication) {
    ASSERT_TRUE(TrayIconBuilder("status").build(handle()).has_value());
    const auto again = TrayIconBuilder("status").build(handle());
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().message(), "a tray icon with the id `status` already exists");
    EXPECT_EQ(backend_->trays().size(), 1U);
}

TEST_F(TrayIconBuilderTest, MenuHandlersHearEveryMenuAndIconHandlersOnlyTheirIcon) {
    // heard records every handler call in order, so the final comparison checks both which
    // handlers ran and the sequence they ran in.
    std::vector<std::string> heard;
    auto built = TrayIconBuilder("a")
                     .on_menu_event([&](const AppHandle&, const MenuEvent& event) {
                         heard.push_back("menu a: " + event.id);
                     })
                     .on_tray_icon_event([&](const TrayIcon& icon, const TrayIconEvent& event) {
                         heard.push_back("icon a: " + icon.id() + " " + event.id);
                     })
                     .build(handle());
    ASSERT_TRUE(built.has_value());
    ASSERT_TRUE(TrayIconBuilder("b")
                    .on_menu_event([&](const AppHandle&, const MenuEvent& event) {
                        heard.push_back("menu b: " + event.id);
                    })
                    .build(handle())
                    .has_value());

    // A choice in b's menu reaches both application-wide handlers, in order.
    backend_->tray("b")->send_menu_event({"x"});
    // b has no icon handler; a's does not hear b's icon.
    backend_->tray("b")->send_icon_event({});
    // The event is sent with no fields set, yet the expected "icon a: a a" shows the icon id
    // followed by an event id of "a".
    backend_->tray("a")->send_icon_event({});
    // The single menu choice on b appears twice because menu handlers hear every menu; b's icon
    // event adds nothing because b has no icon handler.
    EXPECT_EQ(heard, (std::vector<std::string>{"menu a: x", "menu b: x", "icon a: a a"}));
}

TEST_F(TrayIconBuilderTest, EachCreationStepCanBeRefused) {
    // Each fail call is followed by the call it targets, which must then return an error instead
    // of a value.
    backend_->fail(headless::Operation::CreateMenuItem);
    EXPECT_FALSE(create_text_menu_item(handle(), "id", "Text", true).has_value());
    backend_->fail(headless::Operation::CreateSeparator);
    EXPECT_FALSE(create_separator(handle()).has_value());
    backend_->fail(headless::Operation::CreateMenu);
    EXPECT_FALSE(create_menu(handle(), {}).has_value());
    backend_->fail(headless::Operation::CreateTray);
    EXPECT_FALSE(TrayIconBuilder("t").build(handle()).has_value());
    // A refused tray creation leaves nothing registered in the backend.
    EXPECT_TRUE(backend_->trays().empty());
}

TEST_F(TrayIconBuilderTest, TheApplicationKeepsTheTrayAndItsHandlersUntilItEnds) {
    // alive is captured by value into the handler. Once the local copy is reset, the handler's
    // copy is the only owner, and watch reports when that copy dies.
    auto alive = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = alive;
    ASSERT_TRUE(TrayIconBuilder("kept")
                    .on_tray_icon_event([alive](const TrayIcon&, const TrayIconEvent&) {})
                    .build(handle())
                    .has_value());
    alive.reset();
    EXPECT_NE(backend_->tray("kept"), nullptr);
    EXPECT_FALSE(watch.expired());
    // Ending the App releases the tray and its stored handler, which expires watch.
    app_.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace weft
