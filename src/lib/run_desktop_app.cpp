/*
 * Assembles the application builder with its plugins, setup step and command router, then adds the
 * backend and arguments. It builds the application with a context made on its own large-stack
 * thread and runs it. A build failure prints its message and aborts.
 */
#include "src/lib/run_desktop_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "src/lib/context_thread.hpp"
#include "src/lib/handle_invoke.hpp"
#include "src/lib/second_instance.hpp"
#include "src/lib/setup_app.hpp"
#include "weft/plugins/deep_link/deep_link_plugin.hpp"
#include "weft/plugins/notification/notification_plugin.hpp"
#include "weft/plugins/opener/opener_plugin.hpp"
#include "weft/plugins/os/os_plugin.hpp"
#include "weft/plugins/process/process_plugin.hpp"
#include "weft/plugins/shell/shell_plugin.hpp"
#include "weft/plugins/single_instance/single_instance_plugin.hpp"
#include "weft/plugins/updater/updater_plugin.hpp"

namespace tovra {

weft::Builder make_desktop_builder() {
    weft::Builder builder;
    // Plugins are registered in the order listed; on_second_instance is called when another copy
    // of the program starts.
    builder.plugin(weft::plugins::make_single_instance_plugin(on_second_instance))
        .plugin(weft::plugins::make_os_plugin())
        .plugin(weft::plugins::make_shell_plugin())
        .plugin(weft::plugins::make_opener_plugin())
        .plugin(weft::plugins::make_process_plugin())
        .plugin(weft::plugins::make_notification_plugin())
        .plugin(weft::plugins::make_deep_link_plugin())
        .plugin(weft::plugins::make_updater_plugin());
    builder.setup(setup_app);
    builder.invoke_handler(handle_invoke);
    return builder;
}

void run_desktop_app(std::unique_ptr<weft::Backend> backend, std::vector<std::string> args) {
    weft::Builder builder = make_desktop_builder();
    builder.backend(std::move(backend)).args(std::move(args));
    // Blocks until the context thread has finished, and aborts inside the call if that thread
    // cannot be created.
    weft::AppContext context = build_context_on_context_thread();
    auto app = std::move(builder).build(std::move(context));
    if (!app) {
        std::fprintf(stderr, "error while running Tovra Desktop: %s\n",
                     app.error().message().c_str());
        std::abort();
    }
    // Declared never to return, so nothing follows.
    app->run();
}

}  // namespace tovra
