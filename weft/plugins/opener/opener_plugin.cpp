/*
 * Adds one shared Opener as managed application state; the settings are ignored.
 */
#include "weft/plugins/opener/opener_plugin.hpp"

#include "weft/app/app_handle.hpp"
#include "weft/plugins/opener/opener.hpp"

namespace weft::plugins {

Result<void> OpenerPlugin::initialize(const AppHandle& app, const nlohmann::json* settings) {
    (void)settings;
    app.manage(std::make_shared<Opener>());
    return {};
}

}  // namespace weft::plugins
