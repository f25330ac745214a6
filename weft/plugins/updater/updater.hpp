#pragma once

// One updater, built for one check from the plugin's state: asks the endpoints in order for a
// release document and offers the update when the announced version is newer.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weft/core/error.hpp"
#include "weft/plugins/updater/http_client.hpp"
#include "weft/plugins/updater/update.hpp"
#include "weft/plugins/updater/updater_state.hpp"

namespace weft::plugins {

inline constexpr std::string_view kUpdaterUserAgent = "weft-updater/1.0.0";
inline constexpr std::string_view kNoValidReleaseMessage =
    "Could not fetch a valid release JSON from the remote";
// Release documents are small; anything near this is not one.
inline constexpr std::size_t kMaxReleaseDocumentBytes = std::size_t{4} << 20U;
// A document is small: a server still sending one after this long is not going to finish.
inline constexpr std::chrono::milliseconds kReleaseDocumentTimeout = std::chrono::minutes(2);

class Updater {
  public:
    // Fails when there is no endpoint to ask.
    static Result<Updater> build(const UpdaterState& state);

    // No update (204, or nothing newer), an update, or the reason no endpoint gave a document.
    [[nodiscard]] Result<std::optional<Update>> check() const;

    // The platform keys looked up in a document, in order: target-arch-bundle, target-arch.
    [[nodiscard]] const std::vector<std::string>& platform_keys() const noexcept {
        return platform_keys_;
    }

  private:
    Updater(UpdaterSettings settings, SemVer current_version, TransportOptions transport);

    UpdaterSettings settings_;
    SemVer current_version_;
    TransportOptions transport_;
    std::vector<std::string> platform_keys_;
};

}  // namespace weft::plugins
