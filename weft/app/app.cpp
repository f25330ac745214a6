/*
 * Drives a built application: run hands the main thread to the backend's loop, which calls start
 * once it is ready; start creates the configured windows, runs the setup hook and tells each
 * plugin the app has started.
 */
#include "weft/app/app.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "weft/app/app_core.hpp"

namespace weft {

namespace {

// Used when startup cannot go on: the message goes to stderr and the process ends without
// unwinding.
[[noreturn]] void abort_with(const char* what, const Error& error) {
    std::fprintf(stderr, "%s: %s\n", what, error.message().c_str());
    std::abort();
}

}  // namespace

App::App(std::shared_ptr<detail::AppCore> core, SetupHook setup)
    : core_(std::move(core)), setup_(setup) {}

App::~App() {
    if (core_) {
        core_->shutdown();
    }
}

Backend& App::backend() const {
    return core_->backend();
}

void App::start() {
    if (auto created = core_->create_configured_windows(); !created) {
        abort_with("Failed to create the configured windows", created.error());
    }
    if (setup_ != nullptr) {
        if (auto done = setup_(*this); !done) {
            abort_with("Failed to setup app", done.error());
        }
    }
    // Each plugin gets a handle that shares the core, so it may keep it after start returns.
    const AppHandle handle(core_);
    for (const auto& plugin : core_->plugins()) {
        plugin->started(handle);
    }
}

int App::run_until_exit() {
    return core_->backend().run(*core_, [this] { start(); });
}

void App::run() {
    const int code = run_until_exit();
    // Worker tasks may still be running; static destructors must not run under them.
    core_->runtime().pool().stop();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace weft
