// Parses arbitrary bytes as a URL, alone and against a base, and checks that the
// serialisation parses back to the same serialisation. Aborts on any mismatch.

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
        std::fprintf(stderr, "href changes on re-parse:\n  %s\n  %s\n", href.c_str(), again->href().c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto url = weft::Url::parse(input)) {
        check_round_trip(*url);
        (void)url->origin();
    }
    static const auto http_base = weft::Url::parse("https://user@example.org:8080/a/b/c?q#f");
    static const auto file_base = weft::Url::parse("file:///C:/dir/file");
    static const auto opaque_base = weft::Url::parse("sc:opaque?x");
    for (const auto* base : {&http_base, &file_base, &opaque_base}) {
        if (auto url = weft::Url::parse(input, &base->value())) check_round_trip(*url);
    }
    return 0;
}
