#pragma once

// Where the page that makes a call comes from, as the page bridge sees it.

#include "weft/url/url.hpp"

namespace weft {

// Local: served by the application itself (its asset origin or a URL scheme it registered).
// Remote: anything else, identified by its full URL. Borrows the URL: the bridge parses it once
// per navigation and keeps it alive for the call. A default PageOrigin is a remote page without a
// URL, which no grant fits, so a caller that forgets to say where the page is gets nothing.
struct PageOrigin {
    enum class Kind { Local, Remote };
    Kind kind = Kind::Remote;
    const Url* url = nullptr;

    static PageOrigin local() noexcept { return {Kind::Local, nullptr}; }
    static PageOrigin remote(const Url& page_url) noexcept { return {Kind::Remote, &page_url}; }
};

}  // namespace weft
