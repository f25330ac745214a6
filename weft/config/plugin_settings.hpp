#pragma once

// The configuration sections of the plugins.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace weft {

// A map from a plugin's section name to its JSON value; a plugin finds its section under its
// own name, and one without a section uses its defaults. Owns its contents.
using PluginSettings = std::map<std::string, nlohmann::json, std::less<>>;

}  // namespace weft
