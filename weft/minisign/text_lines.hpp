#pragma once

// The line structure shared by minisign's key and signature files: lines end in "\n" (an
// "\r" before it is dropped, as minisign itself does), and the file may end with or without a
// final line break.

#include <cstddef>
#include <optional>
#include <string_view>

namespace weft::minisign::detail {

inline constexpr std::string_view kUntrustedCommentPrefix = "untrusted comment: ";
inline constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";
// minisign's own limits on the comment lines it writes and reads.
inline constexpr std::size_t kMaxCommentLineBytes = 1024;
inline constexpr std::size_t kMaxTrustedCommentBytes = 8192;

class TextLines {
  public:
    explicit TextLines(std::string_view text) : rest_(text) {}

    // The next line without its line break; nothing once the text is used up.
    std::optional<std::string_view> next() {
        if (rest_.empty()) {
            return std::nullopt;
        }
        std::string_view line = rest_;
        const auto end = rest_.find('\n');
        if (end == std::string_view::npos) {
            rest_ = {};
        } else {
            line = rest_.substr(0, end);
            rest_.remove_prefix(end + 1);
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        return line;
    }

    // Whether nothing but blank lines remains.
    [[nodiscard]] bool at_end() const {
        return rest_.find_first_not_of("\r\n") == std::string_view::npos;
    }

  private:
    std::string_view rest_;
};

}  // namespace weft::minisign::detail
