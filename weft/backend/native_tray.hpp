#pragma once

// The backend's side of a tray icon. A backend builds one from its attributes and reports the
// pointer's actions and menu choices through the sink, on the main thread. The icon stays on
// the desktop until the NativeTray is destroyed (main thread).

#include <functional>
#include <string>

#include "weft/tray/menu_event.hpp"
#include "weft/tray/tray_icon_event.hpp"

namespace weft {

struct TrayEventSink {
    std::function<void(const TrayIconEvent&)> icon_event;
    std::function<void(const MenuEvent&)> menu_event;
};

class NativeTray {
  public:
    virtual ~NativeTray() = default;
    [[nodiscard]] virtual const std::string& id() const = 0;
};

}  // namespace weft
