#pragma once

// The event listeners that pages registered through the bridge: per webview, per event name,
// the handler ids the page gave. A page's registrations end with its document. Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace weft::plugins {

using PageHandlerId = std::uint64_t;

class PageListeners {
public:
    void add(std::string_view webview, std::string_view event, PageHandlerId id);
    void remove(std::string_view webview, std::string_view event, PageHandlerId id);
    // Every registration of the webview (its document went away).
    void drop(std::string_view webview);

    struct Target {
        std::string webview;
        std::vector<PageHandlerId> ids;
    };
    // The webviews with listeners of `event`, each with its handler ids in registration order.
    [[nodiscard]] std::vector<Target> listeners_of(std::string_view event) const;

private:
    using ByEvent = std::map<std::string, std::set<PageHandlerId>, std::less<>>;
    mutable std::mutex mutex_;
    std::map<std::string, ByEvent, std::less<>> webviews_;
};

// The script that hands one event to the listed handlers of a page's bridge. The name and
// the payload's JSON text travel as string literals, so that no text of an event can become
// script; a payload that is not JSON is dropped by the page.
std::string page_delivery_script(std::string_view event, std::string_view payload_json,
                                 const std::vector<PageHandlerId>& ids);

}  // namespace weft::plugins
