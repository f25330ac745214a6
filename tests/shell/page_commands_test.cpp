/*
 * Tests the program's own page commands for window control, desktop information and opening
 * external URLs, and how the platform answers names it does not know. PageCommandsTest points the
 * opener plugin at a shell script in a temporary directory for each test. The script appends
 * "<argument count>:<first argument>" to a log, so a test can read back what open_external
 * launched. call() sends a command from a window's page and returns ok plus JSON; error replies
 * are JSON strings, which json_string builds for comparison. PlatformBoundaryTest checks the
 * access check on platform commands, non-UTF-8 names, and window calls made after the loop is
 * gone.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell_fixture.hpp"
#include "src/lib/desktop_info.hpp"
#include "src/lib/main_window.hpp"
#include "weft/plugins/opener/opener.hpp"

namespace tovra::testing {
namespace {

using weft::headless::Operation;

const std::string kNull = "null";

// Dumping a JSON string value gives the quoted, escaped form in which error replies arrive.
std::string json_string(const std::string& text) {
    return nlohmann::json(text).dump();
}

class PageCommandsTest : public ShellTest {
  protected:
    void SetUp() override {
        start();
        // The name joins the process id and the current test's name, so parallel test processes
        // and separate tests never share a directory or log.
        dir_ = std::filesystem::temp_directory_path() /
               ("tovra-opener-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        log_ = dir_ / "opened.txt";
        const auto recorder = dir_ / "recorder.sh";
        // The script appends rather than overwrites, so several launches in one test add up to one
        // line each.
        std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> '" << log_.string()
                                << "'\n";
        // owner_all gives the owner read, write and execute; the opener needs execute to run the
        // script.
        std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
        handle().try_state<weft::plugins::Opener>()->set_program(recorder.string());
    }

    void TearDown() override {
        // The app is destroyed before the directory its opener writes into is removed.
        ShellTest::TearDown();
        std::filesystem::remove_all(dir_);
    }

    // The lines the recorder wrote: "<argument count>:<first argument>".
    std::vector<std::string> opened(std::size_t expected) const {
        std::vector<std::string> lines;
        // Polls up to 500 times, 10 ms apart, about five seconds, because the script runs in
        // another process and its lines may appear late. A missing log reads as zero lines.
        for (int tries = 0; tries < 500; ++tries) {
            lines.clear();
            std::ifstream in(log_);
            for (std::string line; std::getline(in, line);) {
                lines.push_back(line);
            }
            // Stops as soon as at least `expected` lines are present, so surplus lines must be
            // checked by the caller.
            if (lines.size() >= expected) {
                break;
            }
            usleep(10'000);
        }
        return lines;
    }

    std::filesystem::path dir_;
    std::filesystem::path log_;
};

TEST_F(PageCommandsTest, NamesAreMatchedExactly) {
    // Case changes, blanks, a trailing newline, near spellings, an empty name and a bare "plugin"
    // all miss. Each is answered "Command <name> not found", and the window checks below show that
    // nothing ran.
    for (const char* name :
         {"Window_close", "window_close ", " window_close", "WINDOW_MINIMIZE", "get_desktop_info\n",
          "open_External", "window_toggle_maximise", "window_is_maximized2", "", "plugin"}) {
        SCOPED_TRACE(name);
        const auto reply = call(name);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.json, json_string(std::string("Command ") + name + " not found"));
    }
    EXPECT_TRUE(main_window().visible);
    EXPECT_FALSE(main_window().minimized);
}

TEST_F(PageCommandsTest, WindowCloseHidesTheMainWindowWhicheverWindowCalls) {
    // The hide is also applied when another window calls, as the access-check test at the end
    // shows.
    const auto reply = call("window_close");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, kNull);
    EXPECT_FALSE(main_window().visible);
    EXPECT_NE(backend().window("main"), nullptr);

    // A failed hide is still answered with null.
    backend().fail(Operation::Hide);
    EXPECT_EQ(call("window_close").json, kNull);
}

TEST_F(PageCommandsTest, WindowCloseWithoutAMainWindowRepliesNull) {
    // SetUp already started an app, so it is torn down first; a second app is then started whose
    // only window is relabelled, leaving no "main".
    TearDown();
    start([](weft::AppContext& context) { context.configuration.windows.at(0).label = "other"; });
    // Called from "other": with no main window to hide, the command still answers null and leaves
    // "other" shown.
    const auto reply = call("window_close", "{}", "other");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, kNull);
    EXPECT_TRUE(backend().window("other")->visible);
}

TEST_F(PageCommandsTest, MinimizeActsOnTheCallingWindow) {
    EXPECT_EQ(call("window_minimize").json, kNull);
    EXPECT_TRUE(main_window().minimized);
    // A failed minimize is still answered with null.
    backend().fail(Operation::Minimize);
    EXPECT_EQ(call("window_minimize").json, kNull);
}

TEST_F(PageCommandsTest, WindowCommandsFromAWindowThatIsNoWebviewWindowFail) {
    for (const char* name : {"window_minimize", "window_toggle_maximize", "window_is_maximized"}) {
        // "ghost" names no window, and each of these window commands fails with the same fixed
        // message.
        const auto reply = call(name, "{}", "ghost");
        EXPECT_FALSE(reply.ok) << name;
        EXPECT_EQ(reply.json, json_string("current webview is not a webview window"));
    }
}

TEST_F(PageCommandsTest, ToggleMaximizeFlipsTheStateAndThePageHearsIt) {
    const auto seen = record("desktop:maximize-changed");
    // The toggle answers at once; the pump lets the resize listener emit maximize-changed before
    // the next check.
    EXPECT_EQ(call("window_toggle_maximize").json, kNull);
    backend().pump();
    EXPECT_TRUE(main_window().maximized);
    EXPECT_EQ(call("window_is_maximized").json, "true");

    EXPECT_EQ(call("window_toggle_maximize").json, kNull);
    backend().pump();
    EXPECT_FALSE(main_window().maximized);
    EXPECT_EQ(call("window_is_maximized").json, "false");
    EXPECT_EQ(*seen, (std::vector<std::string>{"true", "false"}));

    // When the state cannot be read the window counts as not maximized: it maximizes, and
    // the query answers false.
    backend().fail(Operation::IsMaximized);
    EXPECT_EQ(call("window_toggle_maximize").json, kNull);
    EXPECT_TRUE(main_window().maximized);
    EXPECT_EQ(call("window_is_maximized").json, "false");
}

TEST_F(PageCommandsTest, DesktopInfoIsTheSameObjectWhateverTheArguments) {
    // The reply is fixed values plus the DESKTOP_ARCH and DESKTOP_PLATFORM macros, and the
    // comparison also fixes the key order in the JSON text.
    const std::string expected = R"({"version":"1.0.5","channel":"stable","arch":")" +
                                 std::string(DESKTOP_ARCH) + R"(","platform":")" +
                                 std::string(DESKTOP_PLATFORM) + R"("})";
    // The arguments are ignored, even when they are not an object or not JSON at all.
    for (const char* args : {"{}", R"({"x":1})", "[1,2]", "not json"}) {
        const auto reply = call("get_desktop_info", args);
        EXPECT_TRUE(reply.ok) << args;
        EXPECT_EQ(reply.json, expected) << args;
    }
}

TEST_F(PageCommandsTest, OpenExternalAcceptsOnlyTheThreePrefixes) {
    struct Case {
        std::string url;
        bool accepted;
    };
    // The prefix match is case-sensitive and anchored at the first character, so upper case or a
    // leading blank is refused, and "http:/" lacks a slash. A bare prefix with nothing after it is
    // enough, and blanks later in the URL are allowed.
    const std::vector<Case> cases = {
        {"https://", true},
        {"http://", true},
        {"mailto:", true},
        {"https://tovra.app/some path with blanks", true},
        {"mailto:anyone+tag@example.org?subject=hi", true},
        {"http://example.org/", true},
        {"HTTPS://tovra.app/", false},
        {"Https://tovra.app/", false},
        {" https://tovra.app/", false},
        {"http:/tovra.app", false},
        {"https:", false},
        {"tel:+15551234", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    // A multiset, because launches are asynchronous and their lines may land in any order.
    std::multiset<std::string> expected_opened;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto reply = call("open_external", nlohmann::json{{"url", c.url}}.dump());
        if (c.accepted) {
            EXPECT_TRUE(reply.ok);
            EXPECT_EQ(reply.json, kNull);
            // "1:" is the argument count the script writes, so each accepted URL must arrive as
            // exactly one argument.
            expected_opened.insert("1:" + c.url);
        } else {
            EXPECT_FALSE(reply.ok);
            EXPECT_EQ(reply.json,
                      json_string("Blocked: only https / http / mailto URLs are allowed"));
        }
    }
    // The handler got each accepted URL unchanged, as its only argument, and nothing else.
    const auto lines = opened(expected_opened.size());
    // The pause gives any unexpected launch time to write its line; the second read below must
    // still find exactly the expected number.
    usleep(100'000);
    EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()), expected_opened);
    EXPECT_EQ(opened(expected_opened.size()).size(), expected_opened.size());
}

TEST_F(PageCommandsTest, OpenExternalWithoutAStringUrlIsAnInvalidArgumentsError) {
    // No body here has a string field named exactly "url": it is missing, a number, null, under
    // another case, or the body is not JSON. The message must name both the field and the command.
    for (const char* args :
         {"{}", R"({"url":42})", R"({"url":null})", R"({"URL":"https://x"})", "raw body"}) {
        SCOPED_TRACE(args);
        const auto reply = call("open_external", args);
        EXPECT_FALSE(reply.ok);
        const auto message = nlohmann::json::parse(reply.json).get<std::string>();
        EXPECT_NE(message.find("`url`"), std::string::npos) << message;
        EXPECT_NE(message.find("`open_external`"), std::string::npos) << message;
    }
    // After 100 ms, an opener started by mistake would have created the log file.
    usleep(100'000);
    EXPECT_FALSE(std::filesystem::exists(log_)) << "the opener must not be called";
}

TEST_F(PageCommandsTest, OpenExternalReportsAnOpenerThatCannotStart) {
    // The path names a file never created in the test directory, so starting the opener fails and
    // the error text includes that path.
    handle().try_state<weft::plugins::Opener>()->set_program((dir_ / "missing-opener").string());
    const auto reply = call("open_external", R"({"url":"https://tovra.app/"})");
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.json.find("missing-opener"), std::string::npos) << reply.json;
}

TEST_F(PageCommandsTest, TwoQuickOpenExternalCallsAreEachAnsweredOnce) {
    std::atomic<int> replies_a{0};
    std::atomic<int> replies_b{0};
    auto& headless = backend();
    // Both messages go to the core directly, without waiting in between, each with a reply
    // callback that counts its calls.
    weft::PageMessage first{.window_label = "main",
                            .webview_label = "main",
                            .page_url = "https://tovra.app/channels/@me",
                            .command = "open_external",
                            .args_json = R"({"url":"https://a/"})",
                            .reply = [&](weft::PageReply) { ++replies_a; }};
    // The copy shares every field with the first; only the URL, which the prefix check refuses,
    // and the reply are replaced.
    weft::PageMessage second = first;
    second.args_json = R"({"url":"tel:1"})";
    second.reply = [&](weft::PageReply) { ++replies_b; };
    handle().core()->on_page_message(std::move(first));
    handle().core()->on_page_message(std::move(second));
    EXPECT_TRUE(headless.pump_until([&] { return replies_a == 1 && replies_b == 1; }));
    // This pause lets a second, late reply to either message be counted before the checks.
    usleep(50'000);
    EXPECT_EQ(replies_a, 1);
    EXPECT_EQ(replies_b, 1);
    // Only the accepted URL reached the opener.
    EXPECT_EQ(opened(1), std::vector<std::string>{"1:https://a/"});
}

}  // namespace
}  // namespace tovra::testing

namespace tovra::testing {
namespace {

using PlatformBoundaryTest = ShellTest;

// The added window "other" is refused a platform command by the access check, yet the program's
// own commands from it are answered. Its window_close still hides "main".
TEST_F(PlatformBoundaryTest, PlatformCommandsGoThroughTheAccessCheckAndTheSixDoNot) {
    start([](weft::AppContext& context) {
        weft::WindowSettings other;
        other.label = "other";
        context.configuration.windows.push_back(other);
    });
    const auto refused = call("plugin:window|close", "{}", "other");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.json, json_string("Command plugin:window|close not allowed by ACL"));

    // The program's own commands are answered from any window.
    EXPECT_TRUE(call("get_desktop_info", "{}", "other").ok);
    EXPECT_EQ(call("window_close", "{}", "other").json, "null");
    EXPECT_FALSE(main_window().visible);
}

TEST_F(PlatformBoundaryTest, ANameThatIsNotUtf8IsAnsweredNotFound) {
    start();
    // The name ends in a byte that is not valid UTF-8. The error shows that byte replaced, and the
    // window stays visible because no command ran.
    const auto reply = call("window_close\xff");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(nlohmann::json::parse(reply.json).get<std::string>(),
              "Command window_close\xEF\xBF\xBD not found");
    EXPECT_TRUE(main_window().visible);
}

TEST_F(PlatformBoundaryTest, AWindowOperationFromAWorkerFailsOnceTheLoopIsGone) {
    start();
    // With dispatch stopped, a window operation from another thread has no loop to run on and
    // returns an error; the join returning shows that it did not wait forever.
    backend().stop_dispatch();
    weft::Result<void> shown;
    // The window handle is captured by value before the thread starts.
    std::thread worker([&, window = *get_main_window(handle())] { shown = window.show(); });
    worker.join();
    EXPECT_FALSE(shown.has_value());
}

}  // namespace
}  // namespace tovra::testing
