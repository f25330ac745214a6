#pragma once

// The service's web origin, parsed once from the TOVRA_SERVICE_ORIGIN build option. Every
// value that names the service (the main window's start URL, the update endpoint, the
// table's remote grants and a test build's trusted host) derives from this one record, so
// they cannot disagree about its spelling, case or port.

#include <string>
#include <string_view>

#include "weft/url/url.hpp"

namespace tovra {

// The parsed origin. A build option that does not parse aborts the process on first use
// (weft/core/expect.hpp); the configure step already refuses anything but an https origin.
[[nodiscard]] const weft::Url& service_origin();

// The origin's serialization ("https://tovra.app", a port when it is not the default one)
// followed by `path`, which starts with "/". The text is not re-parsed, so placeholders such
// as "{{target}}" stay as they are.
[[nodiscard]] std::string on_service(std::string_view path);

}  // namespace tovra
