#pragma once

// The GTK backend's tray icon: a StatusNotifierItem wherever a watcher hosts it; while there is
// none, a GtkStatusIcon if the display has an XEmbed tray; with neither, an icon nobody sees,
// and the program runs on as usual. Main thread.

#include <memory>
#include <string>

#include "weft/backend/gtk/status_icon_fallback.hpp"
#include "weft/backend/gtk/status_notifier_item.hpp"
#include "weft/backend/native_tray.hpp"

namespace weft::gtk {

class GtkTray final : public NativeTray {
  public:
    GtkTray(TrayIconAttributes attributes, TrayEventSink sink);
    GtkTray(const GtkTray&) = delete;
    GtkTray& operator=(const GtkTray&) = delete;
    ~GtkTray() override;

    [[nodiscard]] const std::string& id() const override { return attributes_.id; }

  private:
    void watcher_changed(bool watched);

    TrayIconAttributes attributes_;
    TrayEventSink sink_;
    std::unique_ptr<StatusNotifierItem> item_;
    std::unique_ptr<StatusIconFallback> fallback_;
};

}  // namespace weft::gtk
