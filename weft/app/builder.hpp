#pragma once

// Assembles an application: plugins in registration order, the setup step and the page-command
// router, then the build from an AppContext. The builder is consumed by build().

#include <memory>
#include <string>
#include <vector>

#include "weft/app/app.hpp"
#include "weft/app/app_context.hpp"
#include "weft/app/invoke.hpp"
#include "weft/app/plugin.hpp"
#include "weft/backend/backend.hpp"

namespace weft {

class Builder {
  public:
    // Plain functions: the hooks capture nothing.
    using SetupHook = App::SetupHook;
    using InvokeHandler = bool (*)(Invoke);

    // Makes the per-launch IPC key; without entropy from the system the process aborts.
    Builder();

    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& setup(SetupHook hook);
    Builder& invoke_handler(InvokeHandler handler);
    // The backend to build on (the desktop program passes GTK's, tests the headless one);
    // required.
    Builder& backend(std::unique_ptr<Backend> backend);
    // The process's arguments as main received them, program path first; plugins read them
    // (deep links of the first launch, what a second launch forwards). Empty by default.
    Builder& args(std::vector<std::string> args);

    [[nodiscard]] const std::vector<std::unique_ptr<Plugin>>& plugins() const noexcept {
        return plugins_;
    }

    // Moves the context and everything set here into a new application. Fails without a
    // backend, or when a plugin fails to initialise.
    Result<App> build(AppContext context) &&;

  private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    SetupHook setup_ = nullptr;
    InvokeHandler invoke_handler_ = nullptr;
    std::unique_ptr<Backend> backend_;
    std::vector<std::string> args_;
    std::string ipc_key_;
};

}  // namespace weft
