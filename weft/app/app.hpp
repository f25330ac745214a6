#pragma once

// A built application. Owns the core until run() hands the main thread to the event loop;
// handles keep the core alive after that, for the life of the process.

#include <memory>

#include "weft/app/app_handle.hpp"
#include "weft/backend/backend.hpp"

namespace weft {

class App {
  public:
    using SetupHook = Result<void> (*)(App&);

    App(std::shared_ptr<detail::AppCore> core, SetupHook setup);
    App(App&&) noexcept = default;
    App& operator=(App&&) noexcept = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;
    // Only reached when the application was never run (tests): tears the core down.
    ~App();

    [[nodiscard]] AppHandle handle() const { return AppHandle(core_); }
    [[nodiscard]] Backend& backend() const;

    // What the event loop does once it is ready: create the configured windows, then run the
    // setup step once. A setup error prints "Failed to setup app: …" and aborts the process.
    void start();

    // Runs the event loop until an exit is requested; returns the exit code.
    int run_until_exit();

    // Runs the event loop and ends the process with the requested exit code.
    [[noreturn]] void run();

  private:
    std::shared_ptr<detail::AppCore> core_;
    SetupHook setup_;
};

}  // namespace weft
