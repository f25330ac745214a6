#pragma once

// The built-in `event` command group: pages listen to, stop listening to and emit events
// (`listen`, `unlisten`, `emit`, `emit_to`). It is also the page sink of the event bus:
// every event, whoever emitted it, reaches the page listeners of its name by script run in
// their webviews on the main thread. The application registers it itself, before the
// program's plugins.

#include <memory>
#include <string>
#include <string_view>

#include "weft/app/plugin.hpp"
#include "weft/plugins/event/page_listeners.hpp"

namespace weft {
struct Event;
namespace detail {
class AppCore;
}
}  // namespace weft

namespace weft::plugins {

class EventPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "event";

    [[nodiscard]] std::string_view name() const override { return kName; }
    Result<void> initialize(const AppHandle& app, const nlohmann::json* settings) override;
    bool handle(std::string_view command, Invoke& invoke) override;

    // Only for inspection (tests).
    [[nodiscard]] const PageListeners& page_listeners() const { return state_->listeners; }

  private:
    struct State {
        detail::AppCore* core = nullptr;
        PageListeners listeners;
        // The one event being delivered only to the webview `target` (emit_to); main thread.
        const Event* targeted = nullptr;
        std::string target;
    };

    static void deliver_to_pages(State& state, const Event& event);

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

std::unique_ptr<Plugin> make_event_plugin();

}  // namespace weft::plugins
