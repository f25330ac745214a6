#pragma once

// Desktop notifications for pages.
// Registered by the program; its page commands come with their own work.

#include <memory>
#include <string_view>

#include "weft/app/plugin.hpp"

namespace weft::plugins {

class NotificationPlugin final : public Plugin {
  public:
    static constexpr std::string_view kName = "notification";
    [[nodiscard]] std::string_view name() const override { return kName; }
};

inline std::unique_ptr<Plugin> make_notification_plugin() {
    return std::make_unique<NotificationPlugin>();
}

}  // namespace weft::plugins
