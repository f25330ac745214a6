/*
 * Tests the main-window helpers and the window listener that the setup step installs. A close
 * request for "main" is cancelled and turned into a hide. Every resize emits
 * "desktop:maximize-changed" with the window's current maximized state. show_main_window runs
 * show, unminimize and set_focus. The headless backend appends each operation's name to the
 * window's operations list and can be told to fail a chosen Operation, so the tests check both the
 * order of steps and what happens when one fails.
 */
#include "src/lib/main_window.hpp"

#include <string>
#include <vector>

#include "shell_fixture.hpp"

namespace tovra::testing {
namespace {

using weft::headless::Operation;
using MainWindowTest = ShellTest;

TEST_F(MainWindowTest, CloseRequestIsCancelledAndHidesTheWindowWhileTheProgramRuns) {
    start();
    ASSERT_TRUE(main_window().visible);

    // The request arrives as a close-requested window event, and the pump lets the listener's hide
    // run.
    backend().request_close("main");
    backend().pump();

    // Same window, still there, hidden; no exit was asked for.
    ASSERT_NE(backend().window("main"), nullptr);
    EXPECT_FALSE(main_window().visible);
    // An empty exit code shows that the close did not end the program.
    EXPECT_FALSE(backend().exit_code().has_value());
    EXPECT_TRUE(get_main_window(handle()).has_value());

    // A second request for the hidden window is cancelled too, and the hide repeated.
    backend().request_close("main");
    ASSERT_NE(backend().window("main"), nullptr);
    // The count reaches two because the operations list is kept across both requests: one hide
    // each.
    EXPECT_EQ(std::count(main_window().operations.begin(), main_window().operations.end(), "hide"),
              2);

    // It comes back the way the tray brings it back.
    show_main_window(handle());
    EXPECT_TRUE(main_window().visible);
}

TEST_F(MainWindowTest, CloseRequestIsCancelledEvenWhenHidingFails) {
    start();
    // With hide forced to fail, the close is still cancelled, so the window outlives the request.
    backend().fail(Operation::Hide);
    backend().request_close("main");
    EXPECT_NE(backend().window("main"), nullptr);
}

TEST_F(MainWindowTest, EveryResizeReportsTheMaximizedStateExactly) {
    start();
    const auto seen = record("desktop:maximize-changed");
    const auto window = get_main_window(handle());
    ASSERT_TRUE(window);

    // The maximize and the unmaximize each cause a resize, which yields the first "true" and the
    // first "false".
    ASSERT_TRUE(window->maximize());
    backend().pump();
    ASSERT_TRUE(window->unmaximize());
    backend().pump();
    // Dragging an edge: same state twice, reported twice.
    backend().send_window_event("main", weft::window_event::Resized{{1000, 700}});
    backend().send_window_event("main", weft::window_event::Resized{{1001, 700}});

    // There are four entries: two from the calls above and one from each sent event.
    EXPECT_EQ(*seen, (std::vector<std::string>{"true", "false", "false", "false"}));
}

TEST_F(MainWindowTest, ResizeReportsFalseWhenTheQueryFails) {
    start();
    const auto seen = record("desktop:maximize-changed");
    // The flag says maximized, but because the query fails the listener reports false rather than
    // skipping the event.
    main_window().maximized = true;
    backend().fail(Operation::IsMaximized);
    backend().send_window_event("main", weft::window_event::Resized{{1920, 1080}});
    EXPECT_EQ(*seen, std::vector<std::string>{"false"});
}

TEST_F(MainWindowTest, OtherWindowEventsSendNothing) {
    start();
    const auto seen = record("desktop:maximize-changed");
    backend().send_window_event("main", weft::window_event::Moved{{10, 10}});
    backend().send_window_event("main", weft::window_event::Focused{true});
    backend().send_window_event("main", weft::window_event::ThemeChanged{weft::Theme::Dark});
    // None of these is a resize, so the listener sends nothing and leaves the window as it is.
    backend().send_window_event("main", weft::window_event::ScaleFactorChanged{2.0, {1, 1}});
    EXPECT_TRUE(seen->empty());
    EXPECT_TRUE(main_window().visible);
}

TEST_F(MainWindowTest, ShowRunsShowUnminimizeFocusInOrderAndIgnoresEachFailure) {
    start();
    auto& window = main_window();
    ASSERT_TRUE(window.hide());
    ASSERT_TRUE(window.minimize());
    // Maximized is set directly so that the check below can show that showing leaves it untouched.
    window.maximized = true;
    window.operations.clear();

    show_main_window(handle());
    EXPECT_EQ(window.operations, (std::vector<std::string>{"show", "unminimize", "set_focus"}));
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.minimized);
    EXPECT_TRUE(window.focused);
    EXPECT_TRUE(window.maximized) << "showing must not unmaximize";

    // Each step still runs when the ones before it fail.
    for (const Operation failing : {Operation::Show, Operation::Unminimize, Operation::SetFocus}) {
        window.operations.clear();
        backend().fail(failing);
        show_main_window(handle());
        backend().fail(failing, false);
        EXPECT_EQ(window.operations, (std::vector<std::string>{"show", "unminimize", "set_focus"}));
    }
}

TEST_F(MainWindowTest, ShowFromAWorkerThreadIsCarriedToTheEventLoop) {
    start();
    ASSERT_TRUE(main_window().hide());
    // The worker holds only a copy of the handle. The pump on the test thread, which acts as the
    // main thread, performs the show, so the wait is for focus, the last of the three steps.
    std::thread worker([app = handle()] { show_main_window(app); });
    EXPECT_TRUE(backend().pump_until([&] { return main_window().focused; }));
    worker.join();
    EXPECT_TRUE(main_window().visible);
}

TEST_F(MainWindowTest, WithoutAMainWindowShowIsANoOp) {
    // Relabelling the only configured window leaves no "main". The empty operations list of
    // "other" shows that show_main_window does not fall back to another window.
    start([](weft::AppContext& context) { context.configuration.windows.at(0).label = "other"; });
    EXPECT_FALSE(get_main_window(handle()).has_value());
    show_main_window(handle());
    auto* other = backend().window("other");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->operations.empty());
}

}  // namespace
}  // namespace tovra::testing
