#pragma once

// A handle on a tray icon the application keeps. The icon itself stays until the application
// ends, whether or not a handle is held.

#include <string>
#include <utility>

namespace weft {

class TrayIcon {
  public:
    explicit TrayIcon(std::string id) : id_(std::move(id)) {}
    [[nodiscard]] const std::string& id() const noexcept { return id_; }

  private:
    std::string id_;
};

}  // namespace weft
