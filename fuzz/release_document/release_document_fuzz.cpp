// Parses arbitrary bytes as an update server's release document. A document that parses must
// keep its promises: a canonical version that parses back to itself, an RFC 3339 date when it
// has one, and an entry for the platform lookup or a clean error. Aborts otherwise.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "weft/plugins/updater/release_document.hpp"
#include "weft/plugins/updater/rfc3339.hpp"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "release document: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)weft::plugins::is_rfc3339_date_time(input);
    auto document = weft::plugins::parse_release_document(input);
    if (!document) {
        return 0;
    }
    const std::string version = document->version.to_string();
    auto again = weft::SemVer::parse(version);
    if (!again || again->to_string() != version) {
        broken("the version does not print canonically");
    }
    if (document->pub_date && !weft::plugins::is_rfc3339_date_time(*document->pub_date)) {
        broken("a pub_date that is not RFC 3339 was kept");
    }
    if (document->every_platform.has_value() == !document->platforms.empty() &&
        document->every_platform.has_value()) {
        broken("both a top-level entry and platforms");
    }
    const std::vector<std::string> keys = {"linux-x86_64-app", "linux-x86_64"};
    if (auto platform = document->platform(keys)) {
        (void)platform->url.href();
    }
    return 0;
}
