/*
 * Assembles an App from the builder's parts. The constructor makes the IPC key once, and the
 * chained setters store plugins, hooks, backend and arguments. build() puts the built-in event
 * plugin ahead of the program's plugins and joins the bridge script with each plugin's page
 * script. It then moves everything into a shared AppCore and initialises each plugin in order with
 * its configuration section before wrapping the core in an App.
 */
#include "weft/app/builder.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "weft/app/app_core.hpp"
#include "weft/app/event_plugin.hpp"
#include "weft/bridge/bridge_script.hpp"
#include "weft/bridge/ipc_key.hpp"

namespace weft {

namespace {

// The bridge first, so that plugin scripts find `window.weft`; each plugin script as a
// statement of its own.
std::string page_start_script(std::string_view ipc_key,
                              const std::vector<std::unique_ptr<Plugin>>& plugins) {
    std::string script = make_bridge_script(ipc_key);
    for (const auto& plugin : plugins) {
        const std::string extra = plugin->page_script();
        if (!extra.empty()) {
            // The newline before each ';' ends a trailing line comment in a script, and the
            // semicolons keep a script without a final ';' from running into the next one.
            script += "\n;";
            script += extra;
            script += "\n;";
        }
    }
    return script;
}

std::vector<std::unique_ptr<Plugin>> with_builtin_plugins(
    std::vector<std::unique_ptr<Plugin>> program_plugins) {
    std::vector<std::unique_ptr<Plugin>> all;
    // One extra slot for the event plugin, so the pushes below never reallocate.
    all.reserve(program_plugins.size() + 1);
    all.push_back(make_event_plugin());
    for (auto& plugin : program_plugins) {
        all.push_back(std::move(plugin));
    }
    return all;
}

}  // namespace

Builder::Builder() {
    auto key = make_ipc_key();
    if (!key) {
        std::fprintf(stderr, "failed to create the IPC key: %s\n", key.error().message().c_str());
        std::abort();
    }
    ipc_key_ = std::move(*key);
}

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    setup_ = hook;
    return *this;
}

Builder& Builder::invoke_handler(InvokeHandler handler) {
    invoke_handler_ = handler;
    return *this;
}

Builder& Builder::backend(std::unique_ptr<Backend> backend) {
    backend_ = std::move(backend);
    return *this;
}

Builder& Builder::args(std::vector<std::string> args) {
    args_ = std::move(args);
    return *this;
}

Result<App> Builder::build(AppContext context) && {
    if (!backend_) {
        return fail("no backend to build the application on");
    }
    // Built in, ahead of the program's own plugins.
    plugins_ = with_builtin_plugins(std::move(plugins_));
    WebviewSetup webview;
    // Must run before the next line moves ipc_key_ out, because the bridge script is made from the
    // key.
    webview.bridge_script = page_start_script(ipc_key_, plugins_);
    webview.ipc_key = std::move(ipc_key_);
    webview.trusted_certificate_files = context.trusted_certificate_files;
    webview.trusted_host = context.trusted_host;
    auto core = std::make_shared<detail::AppCore>(std::move(backend_), std::move(context),
                                                  std::move(plugins_), invoke_handler_,
                                                  std::move(webview), std::move(args_));
    // One handle over the new core is passed to every plugin's initialize, so plugins can reach
    // the application while it is being built.
    const AppHandle handle(core);
    for (const auto& plugin : core->plugins()) {
        const auto& sections = core->context().configuration.plugins;
        const auto section = sections.find(plugin->name());
        // A plugin with no section of its own in the configuration gets a null settings pointer,
        // not an empty object.
        const nlohmann::json* settings = section == sections.end() ? nullptr : &section->second;
        // The first plugin that fails stops the build, and the plugins after it are never
        // initialised.
        if (auto ready = plugin->initialize(handle, settings); !ready) {
            return fail("plugin `" + std::string(plugin->name()) +
                        "` failed to initialise: " + ready.error().message());
        }
    }
    // The setup hook is handed to the App here; build() never calls it.
    return App(std::move(core), setup_);
}

}  // namespace weft
