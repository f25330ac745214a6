#include "context/app_context/create_app_context.hpp"

#include <memory>

#include "context/assets/embedded_assets.hpp"
#include "context/config/app_config.hpp"
#include "context/config/build_options.hpp"
#include "context/config/default_window_icon.hpp"
#include "context/config/package_info.hpp"
#include "context/permissions/allowed_commands.hpp"
#include "context/permissions/permission_manifests.hpp"

namespace tovra {

weft::AppContext build_app_context(const EmbeddedAssetTables& tables) {
    weft::AppContext context;
    context.configuration = build_app_config();
    context.package = build_package_info();
    context.window_icon = DEFAULT_WINDOW_ICON;
    context.assets = std::make_unique<EmbeddedAssets>(tables);
    context.authority =
        weft::AccessAuthority(build_permission_manifests(), build_allowed_command_table(SERVICE_ORIGIN));
    return context;
}

weft::AppContext create_app_context(const EmbeddedAssetTables& tables) {
    return build_app_context(tables);
}

}  // namespace tovra
