#pragma once

// A platform plugin: a named group of page commands ("plugin:<name>|<command>") with optional
// page script and managed state. Plugins are owned by the application, in registration order.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "weft/core/error.hpp"

namespace weft {

class AppHandle;
struct Invoke;

class Plugin {
  public:
    virtual ~Plugin() = default;

    // The identifier the plugin registers under; also its command group's name.
    [[nodiscard]] virtual std::string_view name() const = 0;

    // Called once while the application is built, with the plugin's section of the plugin
    // settings (null when the configuration has none). A failure fails the build.
    virtual Result<void> initialize(const AppHandle& app, const nlohmann::json* settings) {
        (void)app;
        (void)settings;
        return {};
    }

    // Called once on the main thread after the program's setup step has run, so that what the
    // plugin emits now reaches the listeners the setup step registered.
    virtual void started(const AppHandle& app) { (void)app; }

    // Script run at document start in every page, after the bridge.
    [[nodiscard]] virtual std::string page_script() const { return {}; }

    // Runs `command` (the part after "|"), which the access check has already allowed.
    // Returns false for a command the plugin does not have.
    virtual bool handle(std::string_view command, Invoke& invoke) {
        (void)command;
        (void)invoke;
        return false;
    }
};

}  // namespace weft
