#pragma once

// Settings that only matter while the application is being developed and built.

#include <string>

#include "weft/url/url.hpp"

namespace weft {

// Copyable value type; owns its contents.
struct BuildSettings {
    // The development server that a development run loads in place of the embedded pages.
    Url devUrl;
    // The web client's build output, relative to the application's source tree; the embedded
    // assets are taken from it when the program is built.
    std::string frontendDist;
};

}  // namespace weft
