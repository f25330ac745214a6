/*
 * Tests the tray icon the setup step creates and what its pointer and menu events do. A
 * left-button release on the icon, or the "show" item, runs show_main_window; the "quit" item ends
 * the program with status zero; the other pointer events and menu ids tried leave the window
 * untouched. TrayTest starts the app, reaches the single headless tray, and hides the window as a
 * user's close would. FailingSetupTest makes each tray-building step fail in turn. It checks that
 * setup reports that step's message and stops before the deep-link listener, the update check and
 * the window listener are installed.
 */
#include "src/lib/tray.hpp"

#include <string>
#include <vector>

#include "context/config/default_window_icon.hpp"
#include "shell_fixture.hpp"
#include "src/lib/main_window.hpp"
#include "src/lib/setup_app.hpp"
#include "weft/backend/headless/headless_tray.hpp"

namespace tovra::testing {
namespace {

using weft::MouseButton;
using weft::MouseButtonState;
using weft::TrayIconEventKind;
using weft::headless::Operation;

class TrayTest : public ShellTest {
  protected:
    void SetUp() override { start(); }

    weft::headless::HeadlessTray& tray() const {
        // Exactly one tray is expected; at(0) throws rather than reading past an empty list.
        const auto trays = backend().trays();
        EXPECT_EQ(trays.size(), 1U);
        return *trays.at(0);
    }

    // The window as a user leaves it after closing it: hidden, and nothing asked of it yet.
    void hide_main_window() const {
        // The close goes through the cancelled close request, so the window is hidden but kept.
        // Clearing operations afterwards leaves only what the test's own action adds.
        backend().request_close("main");
        backend().pump();
        ASSERT_FALSE(main_window().visible);
        main_window().operations.clear();
    }

    void click(TrayIconEventKind kind, MouseButton button, MouseButtonState state) const {
        weft::TrayIconEvent event;
        event.kind = kind;
        event.button = button;
        event.state = state;
        // The pump lets the tray handler's window calls finish before any check.
        tray().send_icon_event(event);
        backend().pump();
    }

    void choose(const std::string& id) const {
        tray().send_menu_event({.id = id});
        backend().pump();
    }
};

TEST_F(TrayTest, IsBuiltWithTheIconTheNameAndTheTwoItemMenu) {
    const weft::TrayIconAttributes& built = tray().attributes();
    ASSERT_TRUE(built.image.has_value());
    EXPECT_EQ(built.image->width, 32U);
    EXPECT_EQ(built.image->height, 32U);
    // The icon's pixels must equal the default window icon's RGBA bytes, copied into a vector so
    // the two can be compared.
    EXPECT_EQ(built.image->rgba, std::vector<std::uint8_t>(DEFAULT_WINDOW_ICON.rgba.begin(),
                                                           DEFAULT_WINDOW_ICON.rgba.end()));
    EXPECT_EQ(built.tooltip, "Tovra");
    EXPECT_FALSE(built.title.has_value());
    EXPECT_FALSE(built.icon_is_template);
    EXPECT_FALSE(built.menu_on_left_click);
    // The id only has to be non-empty; its value is not fixed.
    EXPECT_FALSE(built.id.empty());

    ASSERT_TRUE(built.menu.has_value());
    const auto& entries = built.menu->entries;
    // Three entries, because the separator between "show" and "quit" is an entry of its own.
    ASSERT_EQ(entries.size(), 3U);
    const auto* show = std::get_if<weft::TextMenuItem>(&entries[0]);
    const auto* separator = std::get_if<weft::PredefinedMenuItem>(&entries[1]);
    const auto* quit = std::get_if<weft::TextMenuItem>(&entries[2]);
    ASSERT_NE(show, nullptr);
    ASSERT_NE(separator, nullptr);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(show->id, "show");
    EXPECT_EQ(show->text, "Open Tovra");
    EXPECT_TRUE(show->enabled);
    EXPECT_FALSE(show->accelerator.has_value());
    EXPECT_EQ(separator->kind, weft::PredefinedMenuItem::Kind::Separator);
    EXPECT_EQ(quit->id, "quit");
    EXPECT_EQ(quit->text, "Quit Tovra");
    EXPECT_TRUE(quit->enabled);
    EXPECT_FALSE(quit->accelerator.has_value());
}

TEST_F(TrayTest, ALeftReleaseShowsUnminimizesAndFocusesAHiddenWindowInThatOrder) {
    hide_main_window();
    // Minimizing the hidden window lets the click show that it also undoes a minimize.
    ASSERT_TRUE(get_main_window(handle())->minimize());
    main_window().operations.clear();

    click(TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Up);
    EXPECT_EQ(main_window().operations,
              (std::vector<std::string>{"show", "unminimize", "set_focus"}));
    EXPECT_TRUE(main_window().visible);
    EXPECT_FALSE(main_window().minimized);
    EXPECT_TRUE(main_window().focused);

    // Already in front: the same three steps again, nothing else.
    main_window().operations.clear();
    click(TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Up);
    EXPECT_EQ(main_window().operations,
              (std::vector<std::string>{"show", "unminimize", "set_focus"}));
}

TEST_F(TrayTest, EveryOtherPointerActionLeavesTheWindowAlone) {
    struct Case {
        const char* what;
        TrayIconEventKind kind;
        MouseButton button;
        MouseButtonState state;
    };
    // Only Click with Left and Up acts. These cases change the kind, button or state around it,
    // including a double click with Left and Up.
    const std::vector<Case> cases = {
        {"left press", TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Down},
        {"right press", TrayIconEventKind::Click, MouseButton::Right, MouseButtonState::Down},
        {"right release", TrayIconEventKind::Click, MouseButton::Right, MouseButtonState::Up},
        {"middle press", TrayIconEventKind::Click, MouseButton::Middle, MouseButtonState::Down},
        {"middle release", TrayIconEventKind::Click, MouseButton::Middle, MouseButtonState::Up},
        {"left double click", TrayIconEventKind::DoubleClick, MouseButton::Left,
         MouseButtonState::Up},
        {"left double press", TrayIconEventKind::DoubleClick, MouseButton::Left,
         MouseButtonState::Down},
        {"enter", TrayIconEventKind::Enter, MouseButton::Left, MouseButtonState::Up},
        {"move", TrayIconEventKind::Move, MouseButton::Left, MouseButtonState::Up},
        {"leave", TrayIconEventKind::Leave, MouseButton::Left, MouseButtonState::Up},
    };
    hide_main_window();
    for (const Case& c : cases) {
        click(c.kind, c.button, c.state);
        EXPECT_TRUE(main_window().operations.empty()) << c.what;
        EXPECT_FALSE(main_window().visible) << c.what;
    }
    // None of these events may quit either.
    EXPECT_FALSE(backend().exit_code().has_value());
}

TEST_F(TrayTest, OpenShowsTheHiddenWindow) {
    hide_main_window();
    choose("show");
    EXPECT_EQ(main_window().operations,
              (std::vector<std::string>{"show", "unminimize", "set_focus"}));
    EXPECT_TRUE(main_window().visible);
    EXPECT_FALSE(backend().exit_code().has_value());
}

TEST_F(TrayTest, MenuIdsAreMatchedExactly) {
    hide_main_window();
    for (const std::string& id :
         std::vector<std::string>{"Show", "SHOW", "show ", " show", "showx", "quit ", "Quit",
                                  "quitx", "qui", "", std::string("quit\0", 5)}) {
        choose(id);
        EXPECT_TRUE(main_window().operations.empty()) << '"' << id << '"';
        EXPECT_FALSE(backend().exit_code().has_value()) << '"' << id << '"';
    }
}

TEST_F(TrayTest, QuitEndsTheProgramWithStatusZeroAlsoWhileHidden) {
    hide_main_window();
    choose("quit");
    // The exit is recorded by the backend's loop with code 0, and quitting makes no window call
    // first.
    EXPECT_EQ(backend().exit_code(), 0);
    EXPECT_TRUE(main_window().operations.empty());
}

TEST_F(TrayTest, QuitEndsTheProcessWithZeroWhenTheLoopCannotBeAsked) {
    // The threadsafe style re-runs the test binary in the child process, which the running app's
    // threads require.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            backend().fail(Operation::Exit);
            choose("quit");
        },
        ::testing::ExitedWithCode(0), "");
}

// What each failing creation step reports, in the order setup takes them.
struct FailingStep {
    const char* name;
    Operation operation;
    const char* message;
};
// Listed in setup's creation order: menu item, separator, menu, tray. Each message is the headless
// backend's injected-failure text for that operation.
const FailingStep kFailingSteps[] = {
    {"MenuItem", Operation::CreateMenuItem, "injected failure: create_menu_item"},
    {"Separator", Operation::CreateSeparator, "injected failure: create_separator"},
    {"Menu", Operation::CreateMenu, "injected failure: create_menu"},
    {"Tray", Operation::CreateTray, "injected failure: create_tray"},
};

// Every test of this suite runs once per kFailingSteps entry; the entry's name becomes the test's
// suffix.
class FailingSetupTest : public ShellTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(FailingSetupTest, ThePlatformPrintsTheErrorAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The app is built and started inside the death-test child, so the injected failure and the
    // abort stay in that process.
    EXPECT_DEATH(
        {
            build();
            backend().fail(GetParam().operation);
            app().start();
        },
        "^Failed to setup app: " + std::string(GetParam().message) + "\n$");
}

TEST_P(FailingSetupTest, EndsSetupBeforeTheListenersAndTheUpdateCheck) {
    build();
    // The windows are created and "main" hidden by hand so that setup_app can be called directly,
    // returning its error instead of the platform aborting on it.
    ASSERT_TRUE(handle().core()->create_configured_windows());
    ASSERT_TRUE(get_main_window(handle())->hide());
    backend().fail(GetParam().operation);

    const auto done = setup_app(app());
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().message(), GetParam().message);
    // Whichever step fails, no tray is left behind.
    EXPECT_TRUE(backend().trays().empty());

    // No deep-link listener: a delivery neither shows the window nor reaches the page.
    const auto links = record("desktop:deep-link");
    ASSERT_TRUE(handle().emit("deep-link://new-url", "[\"tovra://channels/1\"]"));
    backend().pump();
    EXPECT_FALSE(main_window().visible);
    EXPECT_TRUE(links->empty());

    // No update task waiting for its moment, and nothing when the moment comes.
    const auto updates = record("desktop:update-available");
    // No task is waiting on the headless clock, and advancing it 60 seconds triggers no update
    // event.
    EXPECT_EQ(backend().clock().sleepers(), 0U);
    backend().clock().advance(std::chrono::seconds(60));
    backend().pump();
    EXPECT_TRUE(updates->empty());

    // No window listener: nothing keeps the window on a close request.
    backend().request_close("main");
    backend().pump();
    // Without the listener the close is not cancelled, and the window is destroyed.
    EXPECT_EQ(backend().window("main"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachStep, FailingSetupTest, ::testing::ValuesIn(kFailingSteps),
                         [](const ::testing::TestParamInfo<FailingStep>& step) {
                             return std::string(step.param.name);
                         });

}  // namespace
}  // namespace tovra::testing
