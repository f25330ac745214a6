#pragma once

// The platform commands the main window may call, and from where: the program's own pages, and
// every page of the service's web origin.

#include <string_view>

#include "weft/acl/allowed_command_table.hpp"
#include "weft/url/url.hpp"

namespace tovra {

// The one window the table grants anything to.
inline constexpr std::string_view kGrantedWindowLabel = "main";

// The table for the service at `service_origin` (the TOVRA_SERVICE_ORIGIN build option, such as
// "https://tovra.app"). Each key gets the grant triple once (eight keys twice):
// window "main" on local pages; window "main" on "https://" + the service's host; and window
// "main" on that text followed by "/*". The host is taken from the parsed origin, port included
// when it is not the default one, so a test build that serves the service on a loopback port is
// granted on exactly that port. Every grant compiles its own patterns. The texts are constants
// of the build: a failure to parse or compile aborts the process (weft/core/expect.hpp).
weft::AllowedCommandTable build_allowed_command_table(const weft::Url& service);
// The same for an origin given as text, parsed first.
weft::AllowedCommandTable build_allowed_command_table(std::string_view service_origin);

}  // namespace tovra
