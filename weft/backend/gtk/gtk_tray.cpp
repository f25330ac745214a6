#include "weft/backend/gtk/gtk_tray.hpp"

#include <utility>

namespace weft::gtk {

GtkTray::GtkTray(TrayIconAttributes attributes, TrayEventSink sink)
    : attributes_(std::move(attributes)), sink_(std::move(sink)) {
    item_ = std::make_unique<StatusNotifierItem>(
        attributes_, sink_, [this](bool watched) { watcher_changed(watched); });
    item_->start();
}

GtkTray::~GtkTray() {
    // The item first: its answers may still ask for the fallback.
    item_.reset();
    fallback_.reset();
}

void GtkTray::watcher_changed(bool watched) {
    if (watched) {
        // A panel shows the item: one icon, not two.
        if (fallback_) {
            fallback_->set_visible(false);
        }
        return;
    }
    if (fallback_) {
        fallback_->set_visible(true);
        return;
    }
    if (has_xembed_tray()) {
        fallback_ = std::make_unique<StatusIconFallback>(attributes_, sink_);
    }
}

}  // namespace weft::gtk
