/*
 * Builds the build description sent to the page and serialises it as compact JSON.
 */
#include "src/lib/desktop_info.hpp"

#include <nlohmann/json.hpp>

namespace tovra {

DesktopInfo make_desktop_info(const weft::SemVer& version) {
    return DesktopInfo{.version = version.to_string()};
}

std::string to_json(const DesktopInfo& info) {
    // ordered_json keeps insertion order, so the keys come out in the order written.
    nlohmann::ordered_json object;
    object["version"] = info.version;
    object["channel"] = info.channel;
    object["arch"] = info.arch;
    object["platform"] = info.platform;
    return object.dump();
}

}  // namespace tovra
