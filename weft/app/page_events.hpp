#pragma once

// The page half of event delivery, beside the event bus: the listeners each webview's page
// registered, and delivery of an event to those its target names, by script run in their
// documents. The bus hands every event here after its native listeners have had it.

#include <functional>
#include <string>
#include <string_view>

#include "weft/app/event.hpp"
#include "weft/app/page_listeners.hpp"

namespace weft {

class PageEvents {
  public:
    // Runs `script` in the document of the webview `webview_label`; false when that webview
    // is gone. Main thread.
    using ScriptRunner = std::function<bool(std::string_view webview_label, std::string script)>;

    explicit PageEvents(ScriptRunner run_script);

    void add_listener(std::string_view webview, std::string_view event, PageHandlerId id);
    void remove_listener(std::string_view webview, std::string_view event, PageHandlerId id);
    // The webview's document went away, and every registration of its page with it.
    void drop_page(std::string_view webview);

    // Runs the handlers of `event` in every page that `target` names and that listens to it.
    // Main thread.
    void deliver(const Event& event, const EventTarget& target);

    [[nodiscard]] const PageListeners& listeners() const noexcept { return listeners_; }

  private:
    PageListeners listeners_;
    ScriptRunner run_script_;
};

}  // namespace weft
