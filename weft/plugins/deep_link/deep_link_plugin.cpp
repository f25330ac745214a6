/*
 * Finds URLs of the configured schemes in command-line arguments and hands them to pages.
 * initialize reads the schemes and keeps the first copy's matching arguments in launch_links_.
 * When SecondLaunchForwarders state exists, it also registers a forwarder that filters later
 * launches' arguments and posts their delivery to the main thread. started delivers the launch
 * links; deliver emits each batch and then stores its JSON in Shared, which handle reads for
 * get_current. Shared is held by shared_ptr, so the forwarder and the plugin see the same current
 * links.
 */
#include "weft/plugins/deep_link/deep_link_plugin.hpp"

#include <algorithm>
#include <utility>

#include "weft/app/invoke.hpp"
#include "weft/core/ascii.hpp"
#include "weft/plugins/single_instance/single_instance_plugin.hpp"
#include "weft/url/url.hpp"

namespace weft::plugins {

namespace {

// A missing settings object, a non-object "desktop" or a non-array "schemes" each give no schemes;
// non-string entries are skipped.
std::vector<std::string> configured_schemes(const nlohmann::json* settings) {
    std::vector<std::string> schemes;
    if (settings == nullptr || !settings->is_object()) {
        return schemes;
    }
    const auto desktop = settings->find("desktop");
    if (desktop == settings->end() || !desktop->is_object()) {
        return schemes;
    }
    const auto list = desktop->find("schemes");
    if (list == desktop->end() || !list->is_array()) {
        return schemes;
    }
    for (const auto& scheme : *list) {
        if (scheme.is_string()) {
            std::string text = scheme.get<std::string>();
            lower_ascii_in_place(text);
            schemes.push_back(std::move(text));
        }
    }
    return schemes;
}

}  // namespace

Result<void> DeepLinkPlugin::initialize(const AppHandle& app, const nlohmann::json* settings) {
    schemes_ = configured_schemes(settings);
    // The program path comes first.
    const std::vector<std::string>& args = app.args();
    // When args is empty, nothing is skipped, so begin() + 1 is never taken past the end.
    launch_links_ = links_among(
        schemes_, std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
    // Registered after the single-instance plugin, which comes first of all.
    if (auto forwarders = app.try_state<SecondLaunchForwarders>()) {
        // The forwarder captures copies of the schemes and the app, plus the shared_ptr, so it
        // does not refer to the plugin object.
        forwarders->add([schemes = schemes_, app,
                         shared = shared_](const std::vector<std::string>& second) {
            // The program path comes first.
            std::vector<std::string> rest(second.begin() + (second.empty() ? 0 : 1), second.end());
            auto links = links_among(schemes, rest);
            if (links.empty()) {
                return;
            }
            // The delivery is posted to the main thread rather than run in the forwarder.
            app.run_on_main_thread([app, shared, links = std::move(links)]() mutable {
                deliver(app, *shared, std::move(links));
            });
        });
    }
    return {};
}

std::vector<std::string> DeepLinkPlugin::links_among(const std::vector<std::string>& schemes,
                                                     const std::vector<std::string>& args) {
    std::vector<std::string> links;
    for (const auto& arg : args) {
        auto url = Url::parse(arg);
        if (!url) {
            continue;
        }
        // The scheme is matched as an exact string against the lower-cased list; a configured
        // "MyApp" is stored as "myapp".
        if (std::ranges::find(schemes, url->scheme()) == schemes.end()) {
            continue;
        }
        // The serialised href is stored, not the argument as typed.
        links.push_back(url->href());
    }
    return links;
}

void DeepLinkPlugin::started(const AppHandle& app) {
    if (!launch_links_.empty()) {
        // std::exchange leaves launch_links_ empty, so a later call delivers nothing again.
        deliver(app, *shared_, std::exchange(launch_links_, {}));
    }
}

void DeepLinkPlugin::deliver(const AppHandle& app, Shared& shared, std::vector<std::string> links) {
    const std::string payload = nlohmann::json(links).dump();
    // Listeners first, then the stored list, so that a listener reading the current links
    // still sees the previous delivery.
    (void)app.emit(std::string(kDeepLinkEvent), payload);
    // The lock covers only the store; emit runs without it.
    std::lock_guard lock(shared.mutex);
    shared.current = payload;
}

bool DeepLinkPlugin::handle(std::string_view command, Invoke& invoke) {
    if (command != "get_current") {
        return false;
    }
    std::optional<std::string> current;
    {
        std::lock_guard lock(shared_->mutex);
        current = shared_->current;
    }
    // Before any delivery the page gets JSON null; the stored value is already JSON text. It is
    // copied under the lock and resolved outside it.
    invoke.resolver.resolve_json(current.value_or("null"));
    return true;
}

}  // namespace weft::plugins
