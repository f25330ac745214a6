#pragma once

// The application-wide menu handlers: every handler hears the choice of every menu item of
// the application, whichever menu holds it. Thread-safe; delivery is on the main thread.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "weft/tray/menu_event.hpp"

namespace weft {

class AppHandle;

using MenuEventHandler = std::function<void(const AppHandle&, const MenuEvent&)>;

class MenuEventHandlers {
  public:
    void add(MenuEventHandler handler);
    // Calls every handler in the order they were added. A handler may add another; that one
    // hears the next event.
    void deliver(const AppHandle& app, const MenuEvent& event);
    void clear();

  private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<MenuEventHandler>> handlers_;
};

}  // namespace weft
