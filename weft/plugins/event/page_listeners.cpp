/*
 * Keeps a two-level map, from webview name to event name to a set of handler ids, behind one
 * mutex, and builds the script that hands an event to a page's handlers. add creates both levels
 * when needed. remove deletes levels that become empty, so a webview with no listeners leaves no
 * entry. listeners_of copies the matches out, so callers use them without holding the lock.
 */
#include "weft/plugins/event/page_listeners.hpp"

#include <nlohmann/json.hpp>

#include "weft/bridge/bridge_script.hpp"

namespace weft::plugins {

namespace {

// Dumping a JSON string gives a double-quoted literal with quotes, backslashes and control
// characters escaped; ensure_ascii false leaves non-ASCII characters unescaped.
std::string string_literal(std::string_view text) {
    // Invalid UTF-8 from native code is replaced rather than thrown on the main loop.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void PageListeners::add(std::string_view webview, std::string_view event, PageHandlerId id) {
    std::lock_guard lock(mutex_);
    auto found = webviews_.find(webview);
    if (found == webviews_.end()) {
        found = webviews_.emplace(std::string(webview), ByEvent{}).first;
    }
    auto by_event = found->second.find(event);
    if (by_event == found->second.end()) {
        by_event = found->second.emplace(std::string(event), std::set<PageHandlerId>{}).first;
    }
    by_event->second.insert(id);
}

void PageListeners::remove(std::string_view webview, std::string_view event, PageHandlerId id) {
    std::lock_guard lock(mutex_);
    const auto found = webviews_.find(webview);
    if (found == webviews_.end()) {
        return;
    }
    const auto by_event = found->second.find(event);
    if (by_event == found->second.end()) {
        return;
    }
    by_event->second.erase(id);
    if (by_event->second.empty()) {
        found->second.erase(by_event);
    }
    if (found->second.empty()) {
        webviews_.erase(found);
    }
}

void PageListeners::drop(std::string_view webview) {
    std::lock_guard lock(mutex_);
    if (const auto found = webviews_.find(webview); found != webviews_.end()) {
        webviews_.erase(found);
    }
}

std::vector<PageListeners::Target> PageListeners::listeners_of(std::string_view event) const {
    std::vector<Target> targets;
    std::lock_guard lock(mutex_);
    for (const auto& [webview, by_event] : webviews_) {
        const auto found = by_event.find(event);
        if (found != by_event.end()) {
            // The ids come out of the std::set in ascending numeric order, so ids added as 7 then
            // 3 are returned as [3, 7].
            targets.push_back(Target{webview, {found->second.begin(), found->second.end()}});
        }
    }
    return targets;
}

std::string page_delivery_script(std::string_view event, std::string_view payload_json,
                                 const std::vector<PageHandlerId>& ids) {
    const std::string function(kBridgeDeliverFunction);
    // The typeof guard makes the script do nothing on a page where the bridge function is not
    // defined. With F for kBridgeDeliverFunction, event "x", payload {} and ids [3, 7], the result
    // is typeof F==="function"&&F("x","{}",[3,7]);
    std::string script = "typeof " + function + "===\"function\"&&" + function + "(";
    script += string_literal(event);
    script += ',';
    script += string_literal(payload_json);
    script += ",[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i != 0) {
            script += ',';
        }
        script += std::to_string(ids[i]);
    }
    script += "]);";
    return script;
}

}  // namespace weft::plugins
