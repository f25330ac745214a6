#pragma once

// One permission of a command group: the commands it allows or denies, and the scope values it
// hands to the commands that read a scope.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace weft {

// Plain value type; owns every text and value in it.
struct Permission {
    // Unique within its manifest.
    std::string identifier;
    std::optional<std::string> description;
    // Command names as the group spells them (with underscores).
    std::vector<std::string> commands_allow;
    std::vector<std::string> commands_deny;
    std::optional<std::vector<nlohmann::json>> scope_allow;
    std::optional<std::vector<nlohmann::json>> scope_deny;
    // The platforms it applies to; absent means every platform.
    std::optional<std::vector<std::string>> platforms;
    // 0 stands for absent.
    std::uint64_t version = 0;

    friend bool operator==(const Permission&, const Permission&) = default;
};

}  // namespace weft
