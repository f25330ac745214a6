#pragma once

// URLs of the application's own schemes handed to the program on its command line: the first
// copy's own arguments, emitted once the setup step has run, and the arguments of every second
// launch, which the single-instance plugin forwards. Each delivery is emitted as
// "deep-link://new-url" (a compact JSON array of the serialised URLs) on the main thread and
// then kept as the current links, which the page reads with `get_current`.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weft/app/app_handle.hpp"
#include "weft/app/plugin.hpp"

namespace weft::plugins {

inline constexpr std::string_view kDeepLinkEvent = "deep-link://new-url";

class DeepLinkPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "deep-link";
    [[nodiscard]] std::string_view name() const override { return kName; }

    Result<void> initialize(const AppHandle& app, const nlohmann::json* settings) override;
    void started(const AppHandle& app) override;
    bool handle(std::string_view command, Invoke& invoke) override;

    // The serialised forms of the absolute URLs among `args` whose scheme is one of
    // `schemes` (lower case), in order.
    [[nodiscard]] static std::vector<std::string> links_among(
        const std::vector<std::string>& schemes, const std::vector<std::string>& args);

  private:
    struct Shared {
        std::mutex mutex;
        std::optional<std::string> current;  // the last delivery's JSON array
    };
    static void deliver(const AppHandle& app, Shared& shared, std::vector<std::string> links);

    std::vector<std::string> schemes_;
    std::vector<std::string> launch_links_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

inline std::unique_ptr<Plugin> make_deep_link_plugin() {
    return std::make_unique<DeepLinkPlugin>();
}

}  // namespace weft::plugins
