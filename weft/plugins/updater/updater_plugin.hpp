#pragma once

// Checks for, downloads and installs signed updates. Its settings (the `updater` section) are
// kept as managed state (`UpdaterState`), from which every check builds an updater of its own.

#include <memory>
#include <string_view>

#include "weft/app/plugin.hpp"

namespace weft::plugins {

class UpdaterPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "updater";
    [[nodiscard]] std::string_view name() const override { return kName; }
    Result<void> initialize(const AppHandle& app, const nlohmann::json* settings) override;
};

inline std::unique_ptr<Plugin> make_updater_plugin() {
    return std::make_unique<UpdaterPlugin>();
}

}  // namespace weft::plugins
