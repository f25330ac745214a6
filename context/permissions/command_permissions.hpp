#pragma once

// How a command group's permissions follow from its command names: for each command, one
// permission that allows just that command and one that denies just that command, named
// "allow-" and "deny-" followed by the name with every underscore turned into a hyphen.

#include <span>
#include <string>
#include <string_view>

#include "weft/acl/permission_manifest.hpp"

namespace tovra {

// "set_icon_with_as_template" → "set-icon-with-as-template".
std::string hyphen_form(std::string_view command);

// Adds the two permissions of every command to `permissions`, each under its own identifier.
void add_command_permissions(std::span<const std::string_view> commands,
                             std::map<std::string, weft::Permission, std::less<>>& permissions);

}  // namespace tovra
