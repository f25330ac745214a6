#pragma once

// Opens URLs and files with the system's default handler; manages an Opener as its state.

#include <memory>
#include <string_view>

#include "weft/app/plugin.hpp"

namespace weft::plugins {

class OpenerPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "opener";
    [[nodiscard]] std::string_view name() const override { return kName; }
    Result<void> initialize(const AppHandle& app, const nlohmann::json* settings) override;
};

inline std::unique_ptr<Plugin> make_opener_plugin() {
    return std::make_unique<OpenerPlugin>();
}

}  // namespace weft::plugins
