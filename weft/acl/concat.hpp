#pragma once

// Joins texts into one new string. Used for messages in place of chained operator+, which g++ 12
// at -O3 misreports as overlapping copies (-Wrestrict) when a literal comes first.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace weft {

inline std::string concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view part : parts) text.append(part);
    return text;
}

}  // namespace weft
