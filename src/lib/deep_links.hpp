#pragma once

#include <string_view>

#include "weft/app/app_handle.hpp"
#include "weft/app/event.hpp"

namespace tovra {

inline constexpr std::string_view DEEP_LINK_EVENT = "desktop:deep-link";

// Listener of "deep-link://new-url": only the platform's deep-link plugin is heard, never a
// page that emits the same name. The payload must be a JSON array of strings, each an
// absolute URL; otherwise the whole delivery is dropped. Shows the main window, then hands the
// links, serialised again and in order, to the page as DEEP_LINK_EVENT. Main thread.
void on_deep_link_urls(const weft::AppHandle& app, const weft::Event& event);

}  // namespace tovra
