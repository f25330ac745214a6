#pragma once

// Exit and restart of the program, for pages.
// Registered by the program; its page commands come with their own work.

#include <memory>
#include <string_view>

#include "weft/app/plugin.hpp"

namespace weft::plugins {

class ProcessPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "process";
    [[nodiscard]] std::string_view name() const override { return kName; }
};

inline std::unique_ptr<Plugin> make_process_plugin() {
    return std::make_unique<ProcessPlugin>();
}

}  // namespace weft::plugins
