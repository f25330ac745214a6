// An application on the headless backend whose page asks for a restart, with the restart
// target given as the first argument. It first opens a socket the way a library might,
// without close-on-exec, to show that the restarted program does not inherit it.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "weft/app/app_core.hpp"
#include "weft/app/builder.hpp"
#include "weft/backend/headless/headless_backend.hpp"
#include "weft/plugins/process/process_plugin.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        return 64;
    }
    const int leaked = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // As on a worker thread of the async run time, which blocks every signal.
    sigset_t blocked{};
    ::sigfillset(&blocked);
    ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    std::printf("pid:%d\nleaked:%d\n", static_cast<int>(::getpid()), leaked);

    weft::AppContext context;
    weft::WindowSettings settings;
    settings.label = "main";
    context.configuration.windows.push_back(settings);
    weft::Builder builder;
    builder.backend(std::make_unique<weft::headless::HeadlessBackend>());
    builder.plugin(std::make_unique<weft::plugins::ProcessPlugin>(
        weft::plugins::ProcessOptions{.restart_executable = argv[1]}));
    auto app = std::move(builder).build(std::move(context));
    if (!app) {
        return 65;
    }
    auto& backend = dynamic_cast<weft::headless::HeadlessBackend&>(app->backend());
    backend.attach(*app->handle().core());
    app->start();

    std::string reply;
    weft::Invoke invoke{
        .command = "plugin:process|restart",
        .window_label = "main",
        .webview_label = "main",
        .page_url = "https://tovra.app/channels/@me",
        .body = nlohmann::json::object(),
        .resolver = weft::InvokeResolver([&reply](bool, std::string json) { reply = json; }),
        .app = app->handle(),
    };
    app->handle().core()->find_plugin("process")->handle("restart", invoke);
    // Reached only when the restart failed.
    std::printf("failed:%s\n", reply.c_str());
    return 3;
}
