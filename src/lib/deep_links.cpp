/*
 * Turns the deep-link plugin's JSON payload into a list of re-serialised URLs, brings the main
 * window forward, and forwards the list to the page.
 */
#include "src/lib/deep_links.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "src/lib/main_window.hpp"
#include "weft/url/url.hpp"

namespace tovra {

void on_deep_link_urls(const weft::AppHandle& app, const weft::Event& event) {
    if (event.source.kind != weft::EventSource::Kind::Platform) {
        return;
    }
    // Strict JSON: whitespace around one value and nothing else; invalid UTF-8 fails too.
    const nlohmann::json parsed = nlohmann::json::parse(event.payload, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) {
        return;
    }
    std::vector<std::string> links;
    links.reserve(parsed.size());
    for (const auto& element : parsed) {
        // One bad element drops the whole delivery, before the window is touched or anything is
        // emitted.
        if (!element.is_string()) {
            return;
        }
        auto url = weft::Url::parse(element.get_ref<const std::string&>());
        if (!url) {
            return;
        }
        // The reparsed href is forwarded, not the string as received.
        links.push_back(url->href());
    }
    show_main_window(app);
    (void)app.emit(std::string(DEEP_LINK_EVENT), nlohmann::json(links).dump());
}

}  // namespace tovra
