/*
 * Sorts a window's start address into one of three forms kept in a variant, and reads it back.
 * from_text tries a URL parse first and falls back to an application path, while from_url splits
 * parsed URLs by scheme. url() and app_path() each answer only for their own forms and give null
 * or empty otherwise, which to_string relies on to pick a serialisation.
 */
#include "weft/config/window_url.hpp"

#include <utility>

namespace weft {

WindowUrl::WindowUrl() : value_(AppPath{"index.html"}) {}

WindowUrl WindowUrl::app(std::string path) {
    WindowUrl out;
    // Replaces the default "index.html" path that the default constructor set in `out`.
    out.value_ = AppPath{std::move(path)};
    return out;
}

WindowUrl WindowUrl::from_url(Url url) {
    WindowUrl out;
    const std::string_view scheme = url.scheme();
    if (scheme == "https" || scheme == "http") {
        out.value_ = External{std::move(url)};
    } else {
        out.value_ = CustomProtocol{std::move(url)};
    }
    return out;
}

WindowUrl WindowUrl::from_text(std::string_view text) {
    auto parsed = Url::parse(text);
    if (parsed) {
        return from_url(std::move(*parsed));
    }
    // Text that fails to parse, such as "/settings", is kept unchanged as the path.
    return app(std::string(text));
}

WindowUrl::Kind WindowUrl::kind() const noexcept {
    if (std::holds_alternative<External>(value_)) {
        return Kind::External;
    }
    if (std::holds_alternative<CustomProtocol>(value_)) {
        return Kind::CustomProtocol;
    }
    // AppPath is the only alternative left once the other two are ruled out.
    return Kind::App;
}

const Url* WindowUrl::url() const noexcept {
    if (const auto* external = std::get_if<External>(&value_)) {
        return &external->url;
    }
    if (const auto* custom = std::get_if<CustomProtocol>(&value_)) {
        return &custom->url;
    }
    return nullptr;
}

std::string_view WindowUrl::app_path() const noexcept {
    if (const auto* app = std::get_if<AppPath>(&value_)) {
        return app->path;
    }
    return {};
}

std::string WindowUrl::to_string() const {
    if (const Url* u = url()) {
        return u->href();
    }
    return std::string(app_path());
}

}  // namespace weft
