/*
 * Keeps the attributes and event sink a headless tray was built with. A test plays the user
 * through send_icon_event or send_menu_event, and destroying the tray tells the backend to forget
 * it.
 */
#include "weft/backend/headless/headless_tray.hpp"

#include <utility>

#include "weft/backend/headless/headless_backend.hpp"

namespace weft::headless {

HeadlessTray::HeadlessTray(HeadlessBackend& backend, TrayIconAttributes attributes,
                           TrayEventSink sink)
    : backend_(backend), attributes_(std::move(attributes)), sink_(std::move(sink)) {}

HeadlessTray::~HeadlessTray() {
    // Hands the backend this tray's own address.
    backend_.forget_tray(this);
}

void HeadlessTray::send_icon_event(const TrayIconEvent& event) const {
    TrayIconEvent own = event;
    // Replaces any id the caller supplied, so every icon event names this tray.
    own.id = attributes_.id;
    // A sink without this function drops the event silently.
    if (sink_.icon_event) {
        sink_.icon_event(own);
    }
}

void HeadlessTray::send_menu_event(MenuEvent event) const {
    if (sink_.menu_event) {
        sink_.menu_event(event);
    }
}

}  // namespace weft::headless
