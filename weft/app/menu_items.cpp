/*
 * Three free functions build menu pieces by handing the backend's factory to the core's `on_main`,
 * which runs it on the main thread and returns its Result unchanged, failure included.
 */
#include "weft/app/menu_items.hpp"

#include <utility>

#include "weft/app/app_core.hpp"

namespace weft {

Result<TextMenuItem> create_text_menu_item(const AppHandle& app, std::string id, std::string text,
                                           bool enabled, std::optional<std::string> accelerator) {
    // The item is built on the calling thread. The lambda captures it and `entries` by reference,
    // which holds because `on_main` returns the lambda's result, so the lambda has run before
    // these locals go.
    TextMenuItem item{.id = std::move(id),
                      .text = std::move(text),
                      .enabled = enabled,
                      .accelerator = std::move(accelerator)};
    return app.core()->on_main(
        [&]() -> Result<TextMenuItem> { return app.core()->backend().create_menu_item(item); });
}

Result<PredefinedMenuItem> create_separator(const AppHandle& app) {
    return app.core()->on_main(
        [&]() -> Result<PredefinedMenuItem> { return app.core()->backend().create_separator(); });
}

Result<Menu> create_menu(const AppHandle& app, std::vector<MenuEntry> entries) {
    return app.core()->on_main(
        [&]() -> Result<Menu> { return app.core()->backend().create_menu(std::move(entries)); });
}

}  // namespace weft
