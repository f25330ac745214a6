/*
 * Checks a date-time string field by field at fixed offsets. It reads the date and time digits
 * with their separators, then applies the calendar limits. After that it accepts an optional
 * fraction and requires a zone that must end the text.
 */
#include "weft/plugins/updater/rfc3339.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace weft::plugins {

namespace {

// Reads exactly `count` digits at `at` into `value`.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) noexcept {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool is_leap_year(int year) noexcept {
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) noexcept {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : kDays.at(static_cast<std::size_t>(month - 1));
}

}  // namespace

bool is_rfc3339_date_time(std::string_view text) noexcept {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The shortest valid text, "2024-01-01T00:00:00Z", is 20 characters, so once the size check
    // passes every fixed index up to 19 exists.
    if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' ||
        !digits(text, 5, 2, month) || text[7] != '-' || !digits(text, 8, 2, day) ||
        (text[10] != 'T' && text[10] != 't') || !digits(text, 11, 2, hour) || text[13] != ':' ||
        !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second)) {
        return false;
    }
    // The month range is tested before days_in_month runs, so the table index stays within 0..11;
    // "2023-02-29" fails and "2024-02-29" passes.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 ||
        minute > 59 || second > 60) {
        return false;
    }
    std::size_t at = 19;
    if (text[at] == '.') {
        const std::size_t start = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        // A dot must be followed by at least one digit.
        if (at == start) {
            return false;
        }
    }
    // Text that ends after the seconds or fraction has no zone and is refused.
    if (at >= text.size()) {
        return false;
    }
    if (text[at] == 'Z' || text[at] == 'z') {
        return at + 1 == text.size();
    }
    if (text[at] != '+' && text[at] != '-') {
        return false;
    }
    int offset_hour = 0;
    int offset_minute = 0;
    // A numeric offset is exactly six characters, as in "+05:30", and must end the text.
    return at + 6 == text.size() && digits(text, at + 1, 2, offset_hour) && text[at + 3] == ':' &&
           digits(text, at + 4, 2, offset_minute) && offset_hour <= 23 && offset_minute <= 59;
}

}  // namespace weft::plugins
