#pragma once

// Builds a tray icon on an application. Starts from the platform's defaults: no image, no
// tooltip, no title, shown in its own colours, no menu, the menu opened by a left-button press
// too, no handlers, and an id of the platform's choosing.

#include <optional>
#include <string>

#include "weft/app/app_handle.hpp"
#include "weft/app/menu_event_handlers.hpp"
#include "weft/app/tray_icon.hpp"
#include "weft/app/tray_registry.hpp"
#include "weft/config/image.hpp"
#include "weft/core/error.hpp"
#include "weft/tray/tray_icon_attributes.hpp"

namespace weft {

class TrayIconBuilder {
  public:
    TrayIconBuilder() = default;
    explicit TrayIconBuilder(std::string id);

    // Copies the pixels. An image that is not a whole RGBA picture leaves the icon without
    // one.
    TrayIconBuilder& icon(const Image& image);
    TrayIconBuilder& tooltip(std::string text);
    TrayIconBuilder& title(std::string text);
    TrayIconBuilder& icon_as_template(bool is_template);
    TrayIconBuilder& menu(Menu menu);
    TrayIconBuilder& show_menu_on_left_click(bool show);
    // Registered application-wide: it hears the choice of every menu item of the
    // application, whichever menu holds it.
    TrayIconBuilder& on_menu_event(MenuEventHandler handler);
    TrayIconBuilder& on_tray_icon_event(TrayIconEventHandler handler);

    [[nodiscard]] const TrayIconAttributes& attributes() const noexcept { return attributes_; }

    // Puts the icon on the desktop. The application keeps it, its menu and its handlers until
    // it ends; the handle returned may be dropped. Takes what was set: the builder is spent.
    // Callable from any thread.
    Result<TrayIcon> build(const AppHandle& app);

  private:
    TrayIconAttributes attributes_;
    MenuEventHandler on_menu_event_;
    TrayIconEventHandler on_tray_icon_event_;
};

}  // namespace weft
