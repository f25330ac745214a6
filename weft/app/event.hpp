#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace weft {

// Who emitted an event: the platform (native code) or a page. Listeners that act on the
// system's behalf check it, since any page the access check lets emit can pick any name.
struct EventSource {
    enum class Kind : std::uint8_t { Platform, Page };
    Kind kind = Kind::Platform;
    // The emitting webview's label for a page event; empty for the platform.
    std::string webview_label;
};

// One event as listeners receive it. The payload is a JSON text.
struct Event {
    std::string name;
    std::string payload;
    EventSource source;
};

// Which pages an event goes to. Native listeners hear every event whatever its target.
struct EventTarget {
    enum class Kind : std::uint8_t { AllPages, Webview };
    Kind kind = Kind::AllPages;
    // The one webview of a Webview target.
    std::string webview_label;

    static EventTarget all_pages() { return {}; }
    static EventTarget webview(std::string label) {
        return {.kind = Kind::Webview, .webview_label = std::move(label)};
    }

    [[nodiscard]] bool includes(std::string_view webview) const {
        return kind == Kind::AllPages || webview == webview_label;
    }
};

}  // namespace weft
