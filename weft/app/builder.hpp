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
    // The backend to build on; without one the program's default backend is used.
    Builder& backend(std::unique_ptr<Backend> backend);

    [[nodiscard]] const std::vector<std::unique_ptr<Plugin>>& plugins() const noexcept {
        return plugins_;
    }

    // Moves the context and everything set here into a new application. Fails when a plugin
    // fails to initialise.
    Result<App> build(AppContext context) &&;

  private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    SetupHook setup_ = nullptr;
    InvokeHandler invoke_handler_ = nullptr;
    std::unique_ptr<Backend> backend_;
    std::string ipc_key_;
};

}  // namespace weft
