#pragma once

#include <string>

namespace weft {

// Who emitted an event: the platform (native code) or a page.
struct EventSource {
    enum class Kind { Platform, Page };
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

}  // namespace weft
