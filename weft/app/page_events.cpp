/*
 * Forwards registrations to a PageListeners table. Delivery builds one script per listening
 * webview that the target includes and hands it to the injected runner. A webview the runner
 * reports gone loses all its registrations on the spot.
 */
#include "weft/app/page_events.hpp"

#include <string_view>
#include <utility>

#include "weft/app/event.hpp"
#include "weft/app/page_listeners.hpp"
#include "weft/bridge/bridge_script.hpp"

namespace weft {

PageEvents::PageEvents(ScriptRunner run_script) : run_script_(std::move(run_script)) {}

void PageEvents::add_listener(std::string_view webview, std::string_view event, PageHandlerId id) {
    listeners_.add(webview, event, id);
}

void PageEvents::remove_listener(std::string_view webview, std::string_view event,
                                 PageHandlerId id) {
    listeners_.remove(webview, event, id);
}

void PageEvents::drop_page(std::string_view webview) {
    listeners_.drop(webview);
}

void PageEvents::deliver(const Event& event, const EventTarget& target) {
    // `listeners_of` returns a copy, so dropping a webview inside this loop leaves the iteration
    // untouched.
    for (const auto& page : listeners_.listeners_of(event.name)) {
        if (!target.includes(page.webview)) {
            continue;
        }
        // Each webview gets one script carrying all of its ids for this event, not one script per
        // id.
        if (!run_script_(page.webview,
                         make_event_delivery_script(event.name, event.payload, page.ids))) {
            // The webview went with its window.
            listeners_.drop(page.webview);
        }
    }
}

}  // namespace weft
