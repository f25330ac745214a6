// The process plugin's page commands: exit through the event loop with the page's code, and
// restart by exec in place with the process's own arguments and none of its descriptors.

#include "weft/plugins/process/process_plugin.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "weft/app/app_core.hpp"
#include "weft/app/builder.hpp"
#include "weft/backend/headless/headless_backend.hpp"

extern char** environ;

namespace weft::plugins {
namespace {

// Filled in by the resolver; it stays false and empty if the resolver is never called.
struct Reply {
    bool ok = false;
    std::string json;
};

class ProcessPluginTest : public ::testing::Test {
  protected:
    // Builds a fresh app with one window labelled main, the headless backend and the process
    // plugin. It then attaches the backend to the core and starts it, so a test can call commands
    // right away. If building fails, the assertion returns from build with app_ left empty.
    void build(ProcessOptions options = {}) {
        AppContext context;
        WindowSettings settings;
        settings.label = "main";
        context.configuration.windows.push_back(settings);
        Builder builder;
        builder.backend(std::make_unique<headless::HeadlessBackend>());
        builder.plugin(std::make_unique<ProcessPlugin>(std::move(options)));
        auto built = std::move(builder).build(std::move(context));
        ASSERT_TRUE(built) << built.error().message();
        app_.emplace(std::move(*built));
        // The dynamic_cast throws if the built backend is not the headless one. The pointer is
        // usable only while app_ holds the app.
        backend_ = &dynamic_cast<headless::HeadlessBackend&>(app_->backend());
        backend_->attach(*app_->handle().core());
        app_->start();
    }
    void TearDown() override { app_.reset(); }

    // Sends one command to the process plugin as the main page would. It then runs the backend's
    // queued work with pump so a deferred reply arrives, and returns what the resolver received.
    // The reply sits in a shared_ptr because the resolver may run after handle has returned.
    Reply call(std::string_view command, nlohmann::json args) {
        auto reply = std::make_shared<Reply>();
        Invoke invoke{
            .command = "plugin:process|" + std::string(command),
            .window_label = "main",
            .webview_label = "main",
            .page_url = "https://tovra.app/channels/@me",
            .body = std::move(args),
            .resolver = InvokeResolver([reply](bool ok, std::string json) {
                reply->ok = ok;
                reply->json = std::move(json);
            }),
            .app = app_->handle(),
        };
        // handle gets the bare command name, while invoke.command carries the full plugin:process|
        // form; its result says whether the plugin takes the command.
        EXPECT_TRUE(app_->handle().core()->find_plugin("process")->handle(command, invoke));
        backend_->pump();
        return *reply;
    }

    std::optional<App> app_;
    headless::HeadlessBackend* backend_ = nullptr;
};

TEST_F(ProcessPluginTest, ExitEndsTheLoopWithThePagesCode) {
    // Each code gets its own app because exit ends that app's loop. Codes from -1 up to the
    // largest 32-bit value show that the code reaches the backend without truncation.
    for (const int code : {0, 7, -1, 255, 2147483647}) {
        build();
        const Reply reply = call("exit", {{"code", code}});
        EXPECT_TRUE(reply.ok) << reply.json;
        EXPECT_EQ(reply.json, "null");
        EXPECT_EQ(backend_->exit_code(), code);
        app_.reset();
    }
}

TEST_F(ProcessPluginTest, ExitWithoutAnIntegerCodeIsRefusedAndTheLoopRunsOn) {
    build();
    // Each body is paired with a fragment of the expected error text. The bodies are a missing
    // key, a string, a fraction, null, one past each end of the 32-bit range, and a body that is
    // not an object.
    const std::vector<std::pair<nlohmann::json, std::string>> cases = {
        {nlohmann::json::object(), "missing required key code"},
        {{{"code", "1"}}, "expected a 32-bit integer"},
        {{{"code", 1.5}}, "expected a 32-bit integer"},
        {{{"code", nullptr}}, "expected a 32-bit integer"},
        {{{"code", 2147483648LL}}, "expected a 32-bit integer"},
        {{{"code", -2147483649LL}}, "expected a 32-bit integer"},
        {nlohmann::json::array({1}), "the arguments are not a JSON object"},
    };
    for (const auto& [args, why] : cases) {
        const Reply reply = call("exit", args);
        EXPECT_FALSE(reply.ok) << args.dump();
        EXPECT_NE(reply.json.find(why), std::string::npos) << args.dump() << ": " << reply.json;
    }
    // None of the refused calls set an exit code, so one app serves all cases.
    EXPECT_EQ(backend_->exit_code(), std::nullopt);
    // Commands it does not have are left to the platform's "not found".
    Invoke invoke{.command = "plugin:process|kill",
                  .window_label = "main",
                  .webview_label = "main",
                  .page_url = {},
                  .body = nlohmann::json::object(),
                  .resolver = InvokeResolver(nullptr),
                  .app = app_->handle()};
    EXPECT_FALSE(app_->handle().core()->find_plugin("process")->handle("kill", invoke));
}

TEST_F(ProcessPluginTest, ARestartThatCannotExecRepliesWithWhyAndTheProgramRunsOn) {
    build(ProcessOptions{.restart_executable = "/nonexistent/tovra-desktop"});
    const Reply reply = call("restart", nlohmann::json::object());
    EXPECT_FALSE(reply.ok);
    // The reply is a JSON string holding the path and the system's error text for the failed exec.
    EXPECT_EQ(reply.json,
              "\"cannot restart /nonexistent/tovra-desktop: No such file or directory\"");
    EXPECT_EQ(backend_->exit_code(), std::nullopt);
}

// Runs `program` with `args`, its standard output captured; the pid and the output.
std::pair<pid_t, std::string> run_captured(const std::vector<std::string>& args, int& status) {
    // The pipe is close-on-exec, so neither end reaches the child except through the dup2 onto
    // standard output, which clears that flag on the copy.
    int pipe_fds[2];
    EXPECT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    // posix_spawn wants mutable char pointers, so the arguments are copied and their buffers used;
    // copies must outlive the spawn call.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (auto& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn takes argv[0] as the path itself, with no PATH search, and passes this process's
    // environment.
    EXPECT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_fds[0]);
    ::waitpid(pid, &status, 0);
    return {pid, output};
}

// Returns each line that begins with prefix, with the prefix removed, in output order.
std::vector<std::string> lines_with(const std::string& output, std::string_view prefix) {
    std::vector<std::string> found;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(prefix)) {
            found.push_back(line.substr(prefix.size()));
        }
    }
    return found;
}

TEST(ProcessRestart, ExecsInPlaceWithTheOriginalArgumentsAndNoInheritedDescriptors) {
    // The spawned restart_child restarts into print_args. Arguments with query characters, a space
    // and an empty string check that each one, argv[0] included, comes through unchanged.
    const std::vector<std::string> args = {RESTART_CHILD_PROGRAM,  PRINT_ARGS_PROGRAM, "--flag",
                                           "tovra://open?x=1&y=2", "two words",        ""};
    int status = 0;
    const auto [pid, output] = run_captured(args, status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    ASSERT_EQ(WEXITSTATUS(status), 0) << output;

    // The same process before and after: no second copy was started.
    EXPECT_EQ(lines_with(output, "pid:"),
              (std::vector<std::string>{std::to_string(pid), std::to_string(pid)}));
    EXPECT_EQ(lines_with(output, "arg:"), args);
    // leaked must name a real descriptor, otherwise the empty fd: list below would prove nothing.
    ASSERT_EQ(lines_with(output, "leaked:").size(), 1U);
    EXPECT_NE(lines_with(output, "leaked:")[0], "-1");
    EXPECT_EQ(lines_with(output, "fd:"), std::vector<std::string>{}) << output;
    EXPECT_EQ(lines_with(output, "failed:"), std::vector<std::string>{});
    // No signal stays blocked in the new image.
    EXPECT_EQ(lines_with(output, "sigblk:"), std::vector<std::string>{"0000000000000000"});
}

}  // namespace
}  // namespace weft::plugins
