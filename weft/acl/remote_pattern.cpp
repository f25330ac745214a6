#include "weft/acl/remote_pattern.hpp"

#include <optional>
#include <string>
#include <utility>

namespace weft {
namespace {

void fill_when_empty(std::optional<std::string>& component) {
    if (!component || component->empty()) component = "*";
}

}  // namespace

Result<UrlPatternInit> complete_remote_pattern(std::string_view text) {
    auto init = UrlPattern::parse_constructor_string(text);
    if (!init)
        return fail("invalid URL pattern \"" + std::string(text) + "\": " + init.error().message());
    fill_when_empty(init->search);
    fill_when_empty(init->hash);
    if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
    return init;
}

Result<std::shared_ptr<const UrlPattern>> compile_remote_pattern(std::string_view text) {
    auto init = complete_remote_pattern(text);
    if (!init) return std::unexpected(std::move(init.error()));
    auto pattern = UrlPattern::create(*init);
    if (!pattern) {
        return fail("invalid URL pattern \"" + std::string(text) +
                    "\": " + pattern.error().message());
    }
    return std::make_shared<const UrlPattern>(std::move(*pattern));
}

}  // namespace weft
