#include "weft/plugins/updater/updater_plugin.hpp"

#include "weft/app/app_handle.hpp"
#include "weft/config/package_info.hpp"
#include "weft/plugins/updater/updater_settings.hpp"
#include "weft/plugins/updater/updater_state.hpp"

namespace weft::plugins {

Result<void> UpdaterPlugin::initialize(const AppHandle& app, const nlohmann::json* settings) {
    auto read = read_updater_settings(settings);
    if (!read) {
        return std::unexpected(read.error());
    }
    app.manage(std::make_shared<UpdaterState>(std::move(*read), app.package_info().version,
                                              app.trusted_certificate_files()));
    return {};
}

}  // namespace weft::plugins
