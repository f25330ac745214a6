#pragma once

// Joins texts into one new string, sized once. Used for messages in place of chained
// operator+, which g++ 12 at -O3 misreports as overlapping copies (-Wrestrict) when a literal
// comes first.

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <ranges>
#include <string>
#include <string_view>

namespace weft {

[[nodiscard]] inline std::string concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const std::string_view part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view part : parts) text.append(part);
    return text;
}

// The parts with `separator` between each two of them; "" for no parts.
template <std::ranges::input_range Parts>
    requires std::convertible_to<std::ranges::range_reference_t<Parts>, std::string_view>
[[nodiscard]] std::string join(const Parts& parts, std::string_view separator) {
    std::string text;
    bool first = true;
    for (const auto& part : parts) {
        if (!first) text.append(separator);
        first = false;
        text.append(std::string_view(part));
    }
    return text;
}

}  // namespace weft
