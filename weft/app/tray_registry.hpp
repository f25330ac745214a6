#pragma once

// The tray icons of an application, kept with their icon-event handlers until the
// application ends, and the application-wide menu handlers their menus report to. Main
// thread, except `menu_handlers`, which is thread-safe.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "weft/app/menu_event_handlers.hpp"
#include "weft/app/tray_icon.hpp"
#include "weft/backend/native_tray.hpp"

namespace weft {

using TrayIconEventHandler = std::function<void(const TrayIcon&, const TrayIconEvent&)>;

class TrayRegistry {
  public:
    // An id no tray of the application has yet.
    std::string next_id();
    [[nodiscard]] bool contains(const std::string& id) const;

    void add(std::unique_ptr<NativeTray> tray, TrayIconEventHandler on_icon_event);
    void deliver_icon_event(const TrayIconEvent& event) const;

    MenuEventHandlers& menu_handlers() noexcept { return menu_handlers_; }

    // Takes every tray off the desktop and drops the handlers (tear-down).
    void clear();

  private:
    struct Entry {
        std::unique_ptr<NativeTray> tray;
        std::shared_ptr<TrayIconEventHandler> on_icon_event;
    };
    std::vector<Entry> entries_;
    std::size_t next_ = 1;
    MenuEventHandlers menu_handlers_;
};

}  // namespace weft
