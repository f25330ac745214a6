#pragma once

// The package of an update: fetched, checked against the configured minisign key, and only
// then installed over the running program.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "weft/core/error.hpp"
#include "weft/plugins/updater/update.hpp"
#include "weft/plugins/updater/updater_state.hpp"

namespace weft::plugins {

// Far above any real package of this program; a server that sends more is refused.
inline constexpr std::size_t kMaxPackageBytes = std::size_t{512} << 20U;
// Generous for a slow link, but a bound: a trickling server cannot hold a download for days.
inline constexpr std::chrono::milliseconds kPackageTimeout = std::chrono::hours(2);

struct DownloadEvents {
    std::function<void(std::optional<std::uint64_t> content_length)> started;
    std::function<void(std::size_t chunk_length)> progress;
    std::function<void()> finished;
};

// Checks `bytes` against `signature` (Base64 of a .minisig file) with `pubkey` (the setting).
Result<void> verify_package(std::string_view pubkey, std::string_view signature,
                            std::span<const std::uint8_t> bytes);

// Fetches the package over the updater's transport and verifies it; the bytes come back only
// when the signature holds. `finished` is reported after the verification.
Result<std::vector<std::uint8_t>> download_package(const UpdaterState& state, const Update& update,
                                                   const DownloadEvents& events);

// Verifies `bytes` again, checks that they are a program for this machine, and replaces the install
// target (the running executable unless the state names another) with them.
Result<void> install_package(const UpdaterState& state, const Update& update,
                             std::span<const std::uint8_t> bytes);

}  // namespace weft::plugins
