#pragma once

// Parsing a pattern string into a part list (URL Pattern Standard, "parse a pattern string").

#include <string>
#include <string_view>
#include <vector>

#include "weft/core/error.hpp"

namespace weft::url_pattern_detail {

enum class PartType { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class PartModifier { none, optional, zero_or_more, one_or_more };

struct Part {
    PartType type = PartType::fixed_text;
    std::string value;  // fixed text, or the regexp source for PartType::regexp
    PartModifier modifier = PartModifier::none;
    std::string name;
    std::string prefix;
    std::string suffix;
};

using PartList = std::vector<Part>;

// Per-component settings; the delimiter and prefix are a single ASCII character or empty.
struct PatternOptions {
    std::string_view delimiter_code_point;
    std::string_view prefix_code_point;
    bool ignore_case = false;
};

inline constexpr PatternOptions default_options{"", "", false};
inline constexpr PatternOptions hostname_options{".", "", false};
inline constexpr PatternOptions pathname_options{"/", "/", false};

// Validates and encodes a piece of fixed text of one component.
using EncodingCallback = Result<std::string> (*)(std::string_view);

[[nodiscard]] Result<PartList> parse_pattern_string(std::string_view input,
                                                    const PatternOptions& options,
                                                    EncodingCallback encoding_callback);

// "[^<delimiter>]+?", the expression a named group without its own regexp matches.
[[nodiscard]] std::string segment_wildcard_regexp(const PatternOptions& options);

inline constexpr std::string_view full_wildcard_regexp_value = ".*";

[[nodiscard]] std::string_view modifier_to_string(PartModifier modifier) noexcept;

}  // namespace weft::url_pattern_detail
