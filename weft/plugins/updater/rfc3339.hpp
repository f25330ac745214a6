#pragma once

// RFC 3339 section 5.6 date-time: full-date "T" full-time, with the calendar's limits.

#include <string_view>

namespace weft::plugins {

// True for "YYYY-MM-DDTHH:MM:SS[.frac](Z|+HH:MM|-HH:MM)" naming a real calendar day ("T" and
// "Z" in either case; second 60 allowed for a leap second).
[[nodiscard]] bool is_rfc3339_date_time(std::string_view text) noexcept;

}  // namespace weft::plugins
