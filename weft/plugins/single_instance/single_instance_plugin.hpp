#pragma once

// Keeps one copy of the program running: a second copy hands its arguments and working
// directory to the first, which calls the program's callback, and exits.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "weft/app/app_handle.hpp"
#include "weft/app/plugin.hpp"

namespace weft::plugins {

// Called on a worker thread of the async run time for every second launch.
using SecondInstanceCallback = void (*)(const AppHandle& app, std::vector<std::string> args,
                                        std::string cwd);

class SingleInstancePlugin final : public Plugin {
public:
    static constexpr std::string_view kName = "single-instance";

    explicit SingleInstancePlugin(SecondInstanceCallback on_second) : callback_(on_second) {}

    [[nodiscard]] std::string_view name() const override { return kName; }
    [[nodiscard]] SecondInstanceCallback callback() const noexcept { return callback_; }

private:
    SecondInstanceCallback callback_;
};

inline std::unique_ptr<Plugin> make_single_instance_plugin(SecondInstanceCallback callback) {
    return std::make_unique<SingleInstancePlugin>(callback);
}

}  // namespace weft::plugins
