#pragma once

// Opens files and links for pages with the system handler.
// Registered by the program; its page commands come with their own work.

#include <memory>
#include <string_view>

#include "weft/app/plugin.hpp"

namespace weft::plugins {

class ShellPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "shell";
    [[nodiscard]] std::string_view name() const override { return kName; }
};

inline std::unique_ptr<Plugin> make_shell_plugin() {
    return std::make_unique<ShellPlugin>();
}

}  // namespace weft::plugins
