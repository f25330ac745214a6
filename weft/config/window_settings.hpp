#pragma once
// Placeholder until the configuration types land.
#include <optional>
#include <string>
namespace weft {
struct WindowSettings {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::string title = "Weft App";
    double width = 800;
    double height = 600;
    std::optional<double> minWidth;
    std::optional<double> minHeight;
    bool center = false;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool maximized = false;
    bool resizable = true;
};
}  // namespace weft
