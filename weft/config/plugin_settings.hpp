#pragma once

// The configuration sections of the plugins.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace weft {

// A map from a plugin's section name to its JSON value. A plugin without a section uses its
// own defaults. Values keep the order of their keys as they were inserted. Copyable value
// type; owns its contents.
struct PluginSettings {
    std::map<std::string, nlohmann::ordered_json, std::less<>> sections;

    // The section called `name`, or null. Valid while this object is and unchanged.
    [[nodiscard]] const nlohmann::ordered_json* section(std::string_view name) const {
        const auto it = sections.find(name);
        return it == sections.end() ? nullptr : &it->second;
    }
};

}  // namespace weft
