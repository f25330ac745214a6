#pragma once

// What the pointer did on a tray icon.

#include <cstdint>
#include <string>

#include "weft/core/window_event.hpp"

namespace weft {

enum class TrayIconEventKind : std::uint8_t { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton : std::uint8_t { Left, Right, Middle };
enum class MouseButtonState : std::uint8_t { Up, Down };

// The icon's place on the screen, in physical pixels.
struct TrayIconRect {
    PhysicalPosition position;
    PhysicalSize size;
};

struct TrayIconEvent {
    TrayIconEventKind kind = TrayIconEventKind::Click;
    // Meaningful for clicks and double clicks only.
    MouseButton button = MouseButton::Left;
    MouseButtonState state = MouseButtonState::Up;
    // The pointer, in physical screen pixels.
    PhysicalPosition position;
    TrayIconRect rect;
    // The id of the tray icon the event belongs to.
    std::string id;
};

}  // namespace weft
