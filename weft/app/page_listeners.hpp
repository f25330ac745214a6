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

namespace weft {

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

}  // namespace weft
