#pragma once

// The built-in `event` command group: pages listen to, stop listening to and emit events
// (`listen`, `unlisten`, `emit`, `emit_to`). It only decodes the page's arguments; the
// application's page-event delivery keeps the listeners and delivers. The application
// registers it itself, before the program's plugins.

#include <memory>
#include <string_view>

#include "weft/app/plugin.hpp"

namespace weft {

class EventPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "event";

    [[nodiscard]] std::string_view name() const override { return kName; }
    bool handle(std::string_view command, Invoke& invoke) override;
};

std::unique_ptr<Plugin> make_event_plugin();

}  // namespace weft
