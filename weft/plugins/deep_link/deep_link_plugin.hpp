#pragma once

// URLs of the application's own schemes handed to the program.
// Registered by the program; its page commands come with their own work.

#include <memory>
#include <string_view>

#include "weft/app/plugin.hpp"

namespace weft::plugins {

class DeepLinkPlugin final : public Plugin {
public:
    static constexpr std::string_view kName = "deep-link";
    [[nodiscard]] std::string_view name() const override { return kName; }
};

inline std::unique_ptr<Plugin> make_deep_link_plugin() { return std::make_unique<DeepLinkPlugin>(); }

}  // namespace weft::plugins
