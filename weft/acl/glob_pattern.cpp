#include "weft/acl/glob_pattern.hpp"

#include <fnmatch.h>

#include <array>
#include <cstddef>
#include <cstring>

#include "weft/core/join.hpp"

namespace weft {
namespace {

// The end of the bracket expression that opens at `open` (the index of its closing `]`), or
// npos when it is not closed. Follows fnmatch(3): a `!` or `^` first negates, a `]` right after
// the opening (or the negation) is a member, and `[:class:]`, `[=x=]` and `[.x.]` are units.
std::size_t bracket_end(std::string_view p, std::size_t open) {
    std::size_t i = open + 1;
    if (i < p.size() && (p[i] == '!' || p[i] == '^')) ++i;
    if (i < p.size() && p[i] == ']') ++i;
    while (i < p.size()) {
        const char c = p[i];
        if (c == ']') return i;
        if (c == '[' && i + 1 < p.size() &&
            (p[i + 1] == ':' || p[i + 1] == '=' || p[i + 1] == '.')) {
            const char kind = p[i + 1];
            std::size_t j = i + 2;
            while (j + 1 < p.size() && !(p[j] == kind && p[j + 1] == ']')) ++j;
            if (j + 1 >= p.size()) return std::string_view::npos;
            i = j + 2;
            continue;
        }
        if (c == '\\' && i + 1 < p.size()) {
            i += 2;
            continue;
        }
        ++i;
    }
    return std::string_view::npos;
}

Result<void> validate(std::string_view p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        switch (p[i]) {
            case '\0':
                return fail("holds a NUL character");
            case '\\':
                if (i + 1 == p.size()) return fail("ends in a lone backslash");
                ++i;
                break;
            case '[': {
                const std::size_t end = bracket_end(p, i);
                if (end == std::string_view::npos)
                    return fail("has an unterminated bracket expression");
                i = end;
                break;
            }
            default:
                break;
        }
    }
    return {};
}

}  // namespace

GlobPattern::GlobPattern(std::string text)
    : text_(std::move(text)), literal_(text_.find_first_of("*?[\\") == std::string::npos) {}

Result<GlobPattern> GlobPattern::compile(std::string_view pattern) {
    if (auto ok = validate(pattern); !ok) {
        return fail(concat({"invalid glob pattern \"", pattern, "\": ", ok.error().message()}));
    }
    return GlobPattern(std::string(pattern));
}

bool GlobPattern::matches(std::string_view label) const {
    // A pattern never holds a NUL, so a literal one never equals a label that does.
    if (literal_) return label == text_;
    if (label.find('\0') != std::string_view::npos) return false;
    // Labels are short; keep the NUL-terminated copy that fnmatch(3) needs off the heap.
    std::array<char, 64> small{};
    std::string large;
    const char* subject = nullptr;
    if (label.size() < small.size()) {
        std::memcpy(small.data(), label.data(), label.size());
        small[label.size()] = '\0';
        subject = small.data();
    } else {
        large.assign(label);
        subject = large.c_str();
    }
    return ::fnmatch(text_.c_str(), subject, 0) == 0;
}

}  // namespace weft
