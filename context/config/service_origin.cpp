/*
 * Parses the service origin once, on first call, into a function-local static that stays alive for
 * the whole process. Every later call returns the same record, and on_service builds URLs from
 * that record's serialization.
 */
#include "context/config/service_origin.hpp"

#include <utility>

#include "context/config/build_options.hpp"
#include "weft/core/expect.hpp"
#include "weft/core/join.hpp"

namespace tovra {

const weft::Url& service_origin() {
    static const weft::Url origin = [] {
        auto parsed = weft::Url::parse(SERVICE_ORIGIN);
        if (!parsed) {
            // Replaces the parser's error with one that also quotes the offending text, before
            // expect_ok aborts with it.
            parsed = weft::fail(weft::concat(
                {"invalid service origin \"", SERVICE_ORIGIN, "\": ", parsed.error().message()}));
        }
        return weft::expect_ok(std::move(parsed));
    }();
    return origin;
}

std::string on_service(std::string_view path) {
    return weft::concat({service_origin().origin(), path});
}

}  // namespace tovra
