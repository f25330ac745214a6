#pragma once

// Keeps one copy of the program running. At initialisation the plugin connects to the socket
// named from the application identifier: when another copy accepts there, this copy sends it
// its working directory and arguments and exits with status 0, before any window exists.
// Otherwise it takes the socket over and listens on the async run time; each second launch
// calls the program's callback and then every forwarder that other plugins added.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "weft/app/app_handle.hpp"
#include "weft/app/plugin.hpp"

namespace weft::plugins {

// Called on a worker thread of the async run time for every second launch.
using SecondInstanceCallback = void (*)(const AppHandle& app, std::vector<std::string> args,
                                        std::string cwd);

// Managed state of the plugin: other plugins add a function that gets a second launch's
// arguments after the program's callback has run. Worker thread.
class SecondLaunchForwarders {
  public:
    using Forwarder = std::function<void(const std::vector<std::string>& args)>;
    void add(Forwarder forwarder);
    void forward(const std::vector<std::string>& args) const;

  private:
    mutable std::mutex mutex_;
    std::vector<Forwarder> forwarders_;
};

class SingleInstancePlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "single-instance";

    explicit SingleInstancePlugin(SecondInstanceCallback on_second) : callback_(on_second) {}
    SingleInstancePlugin(const SingleInstancePlugin&) = delete;
    SingleInstancePlugin& operator=(const SingleInstancePlugin&) = delete;
    // Removes the socket file if this copy bound it.
    ~SingleInstancePlugin() override;

    [[nodiscard]] std::string_view name() const override { return kName; }
    [[nodiscard]] SecondInstanceCallback callback() const noexcept { return callback_; }

    Result<void> initialize(const AppHandle& app, const nlohmann::json* settings) override;

  private:
    SecondInstanceCallback callback_;
    std::string bound_path_;
};

inline std::unique_ptr<Plugin> make_single_instance_plugin(SecondInstanceCallback callback) {
    return std::make_unique<SingleInstancePlugin>(callback);
}

}  // namespace weft::plugins
