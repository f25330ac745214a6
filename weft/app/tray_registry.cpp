/*
 * Keeps each native tray with its icon handler in a vector searched linearly by id, and hands out
 * ids from a counter. `clear` tears down the trays and then the menu handlers.
 */
#include "weft/app/tray_registry.hpp"

#include <algorithm>
#include <utility>

namespace weft {

std::string TrayRegistry::next_id() {
    for (;;) {
        // The counter only grows. If a tray was explicitly named "tray-icon-1" while the counter
        // is 1, that id is skipped and "tray-icon-2" is returned.
        std::string id = "tray-icon-" + std::to_string(next_++);
        if (!contains(id)) {
            return id;
        }
    }
}

bool TrayRegistry::contains(const std::string& id) const {
    return std::ranges::any_of(entries_,
                               [&](const Entry& entry) { return entry.tray->id() == id; });
}

void TrayRegistry::add(std::unique_ptr<NativeTray> tray, TrayIconEventHandler on_icon_event) {
    entries_.push_back(Entry{
        .tray = std::move(tray),
        .on_icon_event = on_icon_event
                             ? std::make_shared<TrayIconEventHandler>(std::move(on_icon_event))
                             : nullptr,
    });
}

void TrayRegistry::deliver_icon_event(const TrayIconEvent& event) const {
    std::shared_ptr<TrayIconEventHandler> handler;
    for (const auto& entry : entries_) {
        // The first tray with the event's id wins; an unknown id calls nothing.
        if (entry.tray->id() == event.id) {
            handler = entry.on_icon_event;
            break;
        }
    }
    // Held by a copy: the handler may build another tray, which moves the entries.
    if (handler) {
        (*handler)(TrayIcon(event.id), event);
    }
}

void TrayRegistry::clear() {
    // `entries_` is emptied before the trays are destroyed, so anything that reaches the registry
    // during their destruction finds it empty.
    auto entries = std::move(entries_);
    entries_.clear();
    entries.clear();
    menu_handlers_.clear();
}

}  // namespace weft
