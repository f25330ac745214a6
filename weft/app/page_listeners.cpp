/*
 * Stores page registrations as a two-level map, from webview label to event name to a set of
 * handler ids, behind one mutex. `add` builds the levels on demand and `remove` prunes the levels
 * it empties. `listeners_of` copies matching ids out, so callers use them after the lock is gone.
 */
#include "weft/app/page_listeners.hpp"

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace weft {

void PageListeners::add(std::string_view webview, std::string_view event, PageHandlerId id) {
    const std::lock_guard lock(mutex_);
    auto found = webviews_.find(webview);
    if (found == webviews_.end()) {
        found = webviews_.emplace(std::string(webview), ByEvent{}).first;
    }
    auto by_event = found->second.find(event);
    if (by_event == found->second.end()) {
        by_event = found->second.emplace(std::string(event), std::set<PageHandlerId>{}).first;
    }
    // As a std::set, a repeated id is kept once, and ids are ordered by value.
    by_event->second.insert(id);
}

void PageListeners::remove(std::string_view webview, std::string_view event, PageHandlerId id) {
    const std::lock_guard lock(mutex_);
    const auto found = webviews_.find(webview);
    if (found == webviews_.end()) {
        // Removing from an unknown webview, event or id does nothing.
        return;
    }
    const auto by_event = found->second.find(event);
    if (by_event == found->second.end()) {
        return;
    }
    by_event->second.erase(id);
    // Pruning the emptied set and then the emptied webview map keeps `listeners_of` from ever
    // reporting a webview with no ids.
    if (by_event->second.empty()) {
        found->second.erase(by_event);
    }
    if (found->second.empty()) {
        webviews_.erase(found);
    }
}

void PageListeners::drop(std::string_view webview) {
    const std::lock_guard lock(mutex_);
    // Dropping a webview that has no registrations does nothing.
    if (const auto found = webviews_.find(webview); found != webviews_.end()) {
        webviews_.erase(found);
    }
}

std::vector<PageListeners::Target> PageListeners::listeners_of(std::string_view event) const {
    std::vector<Target> targets;
    const std::lock_guard lock(mutex_);
    for (const auto& [webview, by_event] : webviews_) {
        const auto found = by_event.find(event);
        if (found != by_event.end()) {
            // Label and ids are copied out; targets come in the map's label order, for example "a"
            // before "b".
            targets.push_back(
                Target{.webview = webview, .ids = {found->second.begin(), found->second.end()}});
        }
    }
    return targets;
}

}  // namespace weft
