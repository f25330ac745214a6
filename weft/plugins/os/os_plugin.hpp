#pragma once

// Operating-system information for pages.
// Registered by the program; its page commands come with their own work.

#include <memory>
#include <string_view>

#include "weft/app/plugin.hpp"

namespace weft::plugins {

class OsPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "os";
    [[nodiscard]] std::string_view name() const override { return kName; }
};

inline std::unique_ptr<Plugin> make_os_plugin() {
    return std::make_unique<OsPlugin>();
}

}  // namespace weft::plugins
