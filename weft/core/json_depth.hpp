#pragma once

// How deeply a JSON text nests its arrays and objects, read without parsing it. Copying and
// printing a parsed value recurse once per level, so a document from outside is measured
// first and refused when it nests deeper than any real one would.

#include <cstddef>
#include <string_view>

namespace weft {

// True when no array or object in `text` opens more than `limit` levels deep. Brackets inside
// strings do not count; the text need not be valid JSON (the parser judges that).
[[nodiscard]] constexpr bool json_nesting_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                if (++depth > limit) {
                    return false;
                }
                break;
            case ']':
            case '}':
                if (depth > 0) {
                    --depth;
                }
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace weft
