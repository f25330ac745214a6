#pragma once

// Checks for, downloads and installs signed updates.
// Registered by the program; its page commands come with their own work.

#include <memory>
#include <string_view>

#include "weft/app/plugin.hpp"

namespace weft::plugins {

class UpdaterPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "updater";
    [[nodiscard]] std::string_view name() const override { return kName; }
};

inline std::unique_ptr<Plugin> make_updater_plugin() {
    return std::make_unique<UpdaterPlugin>();
}

}  // namespace weft::plugins
