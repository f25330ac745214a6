/*
 * Assembles the program's weft::AppContext from compiled-in constants: configuration, package
 * info, window icon, an asset store over the given tables, and an access authority built from the
 * permission manifests and a command table keyed to the service origin. When a test certificate
 * path is compiled in, that file is added to the certificate files and the service origin's
 * hostname is recorded as the trusted host.
 */
#include "context/app_context/create_app_context.hpp"

#include <memory>

#include "context/assets/embedded_assets.hpp"
#include "context/config/build_options.hpp"
#include "context/config/default_window_icon.hpp"
#include "context/config/service_origin.hpp"
#include "context/config/tovra_config.hpp"
#include "context/config/tovra_package_info.hpp"
#include "context/permissions/allowed_commands.hpp"
#include "context/permissions/permission_manifests.hpp"

namespace tovra {

weft::AppContext build_app_context(const EmbeddedAssetTables& tables) {
    weft::AppContext context;
    context.configuration = build_app_config();
    context.package = build_package_info();
    context.window_icon = DEFAULT_WINDOW_ICON;
    context.assets = std::make_unique<EmbeddedAssets>(tables);
    context.authority = weft::AccessAuthority(build_permission_manifests(),
                                              build_allowed_command_table(service_origin()));
    // An empty TEST_TRUST_CERT leaves both certificate fields at their defaults.
    if (!TEST_TRUST_CERT.empty()) {
        context.trusted_certificate_files.emplace_back(TEST_TRUST_CERT);
        context.trusted_host = service_origin().hostname();
    }
    return context;
}

// Only forwards to build_app_context.
weft::AppContext create_app_context(const EmbeddedAssetTables& tables) {
    return build_app_context(tables);
}

}  // namespace tovra
