#pragma once

// Where a window's webview starts.

#include <string>
#include <string_view>
#include <variant>

#include "weft/url/url.hpp"

namespace weft {

// One of three forms:
// - an external URL: an absolute URL whose scheme is "https" or "http";
// - a custom protocol: an absolute URL with any other scheme;
// - an application path: a path among the application's own pages, served from its assets.
// Copyable value type; owns its URL or path.
class WindowUrl {
  public:
    enum class Kind { App, External, CustomProtocol };

    // The application's own "index.html".
    WindowUrl();

    static WindowUrl app(std::string path);
    // External for "https" and "http", a custom protocol for every other scheme.
    static WindowUrl from_url(Url url);
    // A text that parses as an absolute URL is taken as one (by scheme, as `from_url`);
    // anything else ("index.html", "/settings") is an application path.
    static WindowUrl from_text(std::string_view text);

    [[nodiscard]] Kind kind() const noexcept;
    // The parsed URL of an external or custom-protocol address; null for an application path.
    // Valid as long as this object is.
    [[nodiscard]] const Url* url() const noexcept;
    // The path of an application address; empty for the other two forms.
    [[nodiscard]] std::string_view app_path() const noexcept;
    // The URL's serialisation, or the application path.
    [[nodiscard]] std::string to_string() const;

    // Same form and the same URL record or path.
    friend bool operator==(const WindowUrl&, const WindowUrl&) = default;

  private:
    struct AppPath {
        std::string path;
        friend bool operator==(const AppPath&, const AppPath&) = default;
    };
    struct External {
        Url url;
        friend bool operator==(const External&, const External&) = default;
    };
    struct CustomProtocol {
        Url url;
        friend bool operator==(const CustomProtocol&, const CustomProtocol&) = default;
    };

    std::variant<AppPath, External, CustomProtocol> value_;
};

}  // namespace weft
