#pragma once

// The updater plugin's managed state: its settings and what the platform tells it, from which
// each check builds an updater of its own. Thread-safe.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "weft/plugins/updater/http_client.hpp"
#include "weft/plugins/updater/updater_settings.hpp"
#include "weft/semver/semver.hpp"

namespace weft::plugins {

class UpdaterState {
  public:
    UpdaterState(UpdaterSettings settings, SemVer current_version,
                 std::vector<std::string> trusted_certificate_files)
        : settings_(std::move(settings)),
          current_version_(std::move(current_version)),
          trusted_certificate_files_(std::move(trusted_certificate_files)) {}

    [[nodiscard]] const UpdaterSettings& settings() const noexcept { return settings_; }
    [[nodiscard]] const SemVer& current_version() const noexcept { return current_version_; }

    // The transport the settings ask for, with the current limits.
    [[nodiscard]] TransportOptions transport() const {
        TransportOptions options;
        options.allow_http = settings_.insecure_transport;
        options.accept_invalid_certs = settings_.accept_invalid_certs;
        options.accept_invalid_hostnames = settings_.accept_invalid_hostnames;
        options.trusted_certificate_files = trusted_certificate_files_;
        const std::lock_guard lock(mutex_);
        options.connect_timeout = connect_timeout_;
        options.low_speed_time = low_speed_time_;
        return options;
    }

    // Tests shorten the connect and stall limits so that a dead server fails fast.
    void set_limits(std::chrono::milliseconds connect_timeout, std::chrono::seconds stall) {
        const std::lock_guard lock(mutex_);
        connect_timeout_ = connect_timeout;
        low_speed_time_ = stall;
    }

    // Where install writes: the running executable unless a test names another file.
    [[nodiscard]] std::optional<std::filesystem::path> install_target() const {
        const std::lock_guard lock(mutex_);
        return install_target_;
    }
    void set_install_target(std::filesystem::path target) {
        const std::lock_guard lock(mutex_);
        install_target_ = std::move(target);
    }

  private:
    UpdaterSettings settings_;
    SemVer current_version_;
    std::vector<std::string> trusted_certificate_files_;
    mutable std::mutex mutex_;
    std::chrono::milliseconds connect_timeout_ = TransportOptions{}.connect_timeout;
    std::chrono::seconds low_speed_time_ = TransportOptions{}.low_speed_time;
    std::optional<std::filesystem::path> install_target_;
};

}  // namespace weft::plugins
