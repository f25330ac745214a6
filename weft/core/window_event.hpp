#pragma once

// Window events as the core hands them to window-event listeners.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "weft/core/theme.hpp"

namespace weft {

struct PhysicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The control a close request carries: a listener that calls prevent_close() keeps the window
// open. Shared by every listener of the one request.
class CloseRequestApi {
  public:
    CloseRequestApi() : prevented_(std::make_shared<bool>(false)) {}
    void prevent_close() const { *prevented_ = true; }
    [[nodiscard]] bool is_prevented() const { return *prevented_; }

  private:
    std::shared_ptr<bool> prevented_;
};

namespace window_event {
struct CloseRequested {
    CloseRequestApi api;
};
struct Destroyed {};
struct Focused {
    bool focused = false;
};
struct Moved {
    PhysicalPosition position;
};
struct Resized {
    PhysicalSize size;
};
struct ScaleFactorChanged {
    double scale_factor = 1.0;
    PhysicalSize new_inner_size;
};
struct ThemeChanged {
    Theme theme = Theme::Light;
};
struct DragDrop {
    enum class Kind { Enter, Over, Drop, Leave };
    Kind kind = Kind::Enter;
    std::vector<std::string> paths;
    PhysicalPosition position;
};
}  // namespace window_event

using WindowEvent =
    std::variant<window_event::CloseRequested, window_event::Destroyed, window_event::Focused,
                 window_event::Moved, window_event::Resized, window_event::ScaleFactorChanged,
                 window_event::ThemeChanged, window_event::DragDrop>;

}  // namespace weft
