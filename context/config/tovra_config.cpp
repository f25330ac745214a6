/*
 * Builds the platform's application configuration from the program's constants: one frameless main
 * window on the service, bundle settings, and deep-link and updater plugin sections. Service URLs
 * come from the shared parsed origin, and the identifier comes from a build option. Fixed URLs
 * pass through expect_ok, so one that does not parse aborts the process.
 */
#include "context/config/tovra_config.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "context/config/build_options.hpp"
#include "context/config/service_origin.hpp"
#include "context/config/tovra_package_info.hpp"
#include "weft/core/expect.hpp"
#include "weft/url/url.hpp"

namespace tovra {
namespace {

weft::Url fixed_url(const std::string& text) {
    return weft::expect_ok(weft::Url::parse(text), "a fixed URL of the program does not parse");
}

weft::WindowSettings main_window() {
    weft::WindowSettings w;
    w.label = "main";
    w.title = std::string(PRODUCT_NAME);
    // on_service serializes the parsed origin, so the start URL agrees with the updater endpoint
    // built below in spelling, case and port.
    w.url = weft::WindowUrl::from_url(fixed_url(on_service("/channels/@me")));
    w.center = true;
    w.width = 1280;
    w.height = 800;
    w.minWidth = 940;
    w.minHeight = 580;
    // The page draws its own title bar.
    w.decorations = false;
    return w;
}

weft::BundleSettings bundle() {
    return weft::BundleSettings{
        .icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                 "icons/icon.ico"},
        .macosMinimumSystemVersion = "10.13",
        .iosMinimumSystemVersion = "14.0",
        .rpmRelease = "1",
        .androidMinSdkVersion = 24,
        .dmgWindowSize = {.width = 660, .height = 400},
        .dmgAppPosition = {.x = 180, .y = 170},
        .dmgApplicationFolderPosition = {.x = 480, .y = 170},
    };
}

weft::PluginSettings plugins() {
    weft::PluginSettings settings;
    nlohmann::json schemes = nlohmann::json::object();
    schemes["schemes"] = nlohmann::json::array({"tovra"});
    nlohmann::json deep_link = nlohmann::json::object();
    deep_link["desktop"] = std::move(schemes);
    // Each plugin's settings are stored under its own section name; here the desktop deep-link
    // schemes list only "tovra".
    settings["deep-link"] = std::move(deep_link);

    // A JSON object keeps its keys in name order, which is also the order the section is
    // written in: dialog, endpoints, pubkey, timeout.
    nlohmann::json updater = nlohmann::json::object();
    updater["dialog"] = false;
    // The updater fills the placeholders for each check.
    updater["endpoints"] = nlohmann::json::array(
        {on_service("/desktop/updates/{{target}}/{{arch}}/{{current_version}}")});
    updater["pubkey"] = std::string(UPDATER_PUBKEY);
    updater["timeout"] = 30000U;
    settings["updater"] = std::move(updater);
    return settings;
}

}  // namespace

weft::AppConfig build_app_config() {
    return weft::AppConfig{
        .productName = std::string(PRODUCT_NAME),
        .version = std::string(PRODUCT_VERSION),
        .identifier = std::string(IDENTIFIER),
        .windows = {main_window()},
        .build =
            {
                .devUrl = fixed_url("http://localhost:49427/"),
                .frontendDist = "../teskel_app/dist",
            },
        .bundle = bundle(),
        .plugins = plugins(),
    };
}

}  // namespace tovra
