#pragma once

// Where a grant applies: the application's own pages, or remote pages whose URL matches a URL
// pattern.

#include <memory>
#include <string>
#include <string_view>

#include "weft/acl/page_origin.hpp"
#include "weft/core/error.hpp"

namespace weft {

class UrlPattern;

// Copyable value type. A remote origin owns its pattern text and shares its compiled pattern
// (immutable) with every copy, so copying a grant never recompiles it.
class GrantOrigin {
  public:
    enum class Kind { Local, Remote };

    static GrantOrigin local() { return GrantOrigin(); }
    // Completes and compiles `pattern_text` (see remote_pattern.hpp).
    static Result<GrantOrigin> remote(std::string_view pattern_text);

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] bool is_local() const noexcept { return kind_ == Kind::Local; }
    [[nodiscard]] bool is_remote() const noexcept { return kind_ == Kind::Remote; }
    // The text the pattern was compiled from; empty for a local origin.
    [[nodiscard]] const std::string& pattern_text() const noexcept { return text_; }
    // Null for a local origin.
    [[nodiscard]] const std::shared_ptr<const UrlPattern>& pattern() const noexcept {
        return pattern_;
    }

    // A local origin fits only a local page; a remote one only a remote page whose URL its
    // pattern matches.
    [[nodiscard]] bool fits(const PageOrigin& page) const;

  private:
    GrantOrigin() = default;

    Kind kind_ = Kind::Local;
    std::shared_ptr<const UrlPattern> pattern_;
    std::string text_;
};

}  // namespace weft
