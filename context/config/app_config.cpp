/*
 * Builds the platform's application configuration from the program's constants: one frameless main
 * window opened on the service, bundle settings, and deep-link and updater plugin sections.
 * Service URLs are made by joining the raw origin text with a path. Fixed URLs go through
 * expect_ok, so a bad origin aborts the process instead of producing a configuration.
 */
#include "context/config/app_config.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "context/config/build_options.hpp"
#include "context/config/package_info.hpp"
#include "weft/core/expect.hpp"
#include "weft/url/url.hpp"

namespace tovra {
namespace {

weft::Url fixed_url(const std::string& text) {
    return weft::expect_ok(weft::Url::parse(text), "a fixed URL of the program does not parse");
}

std::string on_service(std::string_view path) {
    std::string text(SERVICE_ORIGIN);
    text += path;
    return text;
}

weft::WindowSettings main_window() {
    weft::WindowSettings w;
    w.label = "main";
    w.title = std::string(PRODUCT_NAME);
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
        .macos_minimum_system_version = "10.13",
        .ios_minimum_system_version = "14.0",
        .rpm_release = "1",
        .android_min_sdk_version = 24,
        .dmg_window_size = {.width = 660, .height = 400},
        .dmg_app_position = {.x = 180, .y = 170},
        .dmg_application_folder_position = {.x = 480, .y = 170},
    };
}

weft::PluginSettings plugins() {
    weft::PluginSettings settings;
    // ordered_json keeps keys in insertion order, so the sections are written as deep-link then
    // updater, and each section's keys in the order set here.
    nlohmann::ordered_json schemes = nlohmann::ordered_json::object();
    schemes["schemes"] = nlohmann::ordered_json::array({"tovra"});
    nlohmann::ordered_json deep_link = nlohmann::ordered_json::object();
    deep_link["desktop"] = std::move(schemes);
    settings.sections["deep-link"] = std::move(deep_link);

    nlohmann::ordered_json updater = nlohmann::ordered_json::object();
    updater["dialog"] = false;
    // The updater fills the placeholders for each check.
    updater["endpoints"] = nlohmann::ordered_json::array(
        {on_service("/desktop/updates/{{target}}/{{arch}}/{{current_version}}")});
    updater["pubkey"] = std::string(UPDATER_PUBKEY);
    updater["timeout"] = 30000U;
    settings.sections["updater"] = std::move(updater);
    return settings;
}

}  // namespace

// Each call builds a new record; the identifier is fixed text here, not the IDENTIFIER build
// option.
weft::AppConfig build_app_config() {
    return weft::AppConfig{
        .product_name = std::string(PRODUCT_NAME),
        .version = std::string(PRODUCT_VERSION),
        .identifier = "app.tovra.desktop",
        .windows = {main_window()},
        .build =
            {
                .dev_url = fixed_url("http://localhost:49427/"),
                .frontend_dist = "../teskel_app/dist",
            },
        .bundle = bundle(),
        .plugins = plugins(),
    };
}

}  // namespace tovra
