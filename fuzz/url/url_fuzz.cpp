// Parses arbitrary bytes as a URL, alone and against a few bases, and runs them through one
// of the URL API setters; each result's serialisation must parse back to the same
// serialisation. Aborts on any mismatch.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "weft/url/url.hpp"

namespace {

void check_round_trip(const weft::Url& url) {
    const std::string href = url.href();
    auto again = weft::Url::parse(href);
    if (!again) {
        std::fprintf(stderr, "href does not parse again: %s\n", href.c_str());
        std::abort();
    }
    if (again->href() != href) {
        std::fprintf(stderr, "href changes on re-parse:\n  %s\n  %s\n", href.c_str(),
                     again->href().c_str());
        std::abort();
    }
}

void apply_setter(weft::Url& url, unsigned which, std::string_view value) {
    switch (which % 10) {
        case 0:
            (void)url.set_href(value);
            break;
        case 1:
            url.set_protocol(value);
            break;
        case 2:
            url.set_username(value);
            break;
        case 3:
            url.set_password(value);
            break;
        case 4:
            url.set_host(value);
            break;
        case 5:
            url.set_hostname(value);
            break;
        case 6:
            url.set_port(value);
            break;
        case 7:
            url.set_pathname(value);
            break;
        case 8:
            url.set_search(value);
            break;
        default:
            url.set_hash(value);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto url = weft::Url::parse(input)) {
        check_round_trip(*url);
        (void)url->origin();
    }
    static const weft::Url bases[] = {
        *weft::Url::parse("https://user:pw@example.org:8080/a/b/c?q#f"),
        *weft::Url::parse("file:///C:/dir/file"),
        *weft::Url::parse("sc:opaque?x#y"),
        *weft::Url::parse("sc://host/p"),
        *weft::Url::parse("sc:/p/q"),
    };
    for (const auto& base : bases) {
        if (auto url = weft::Url::parse(input, &base)) check_round_trip(*url);
    }
    // First byte: which setter and which URL; the rest: the new value.
    if (size >= 1) {
        const unsigned selector = data[0];
        weft::Url url = bases[(selector / 10) % std::size(bases)];
        apply_setter(url, selector, input.substr(1));
        check_round_trip(url);
    }
    return 0;
}
