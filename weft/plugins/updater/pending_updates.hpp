#pragma once

// The updates the page's checks found, by the id the page names them with, and the one
// verified package downloaded for them. Thread-safe: the commands run on the async run time.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "weft/plugins/updater/update.hpp"

namespace weft::plugins {

class PendingUpdates {
  public:
    // Keeps `update` under a new id; the oldest ones go once there are more than a few.
    std::uint64_t add(Update update) {
        const std::lock_guard lock(mutex_);
        const std::uint64_t id = next_id_++;
        updates_.emplace(id, std::make_shared<const Update>(std::move(update)));
        while (updates_.size() > kKept) {
            if (package_ && package_->first == updates_.begin()->first) {
                package_.reset();
            }
            updates_.erase(updates_.begin());
        }
        return id;
    }

    [[nodiscard]] std::shared_ptr<const Update> find(std::uint64_t id) const {
        const std::lock_guard lock(mutex_);
        const auto found = updates_.find(id);
        return found == updates_.end() ? nullptr : found->second;
    }

    // Only one package is held at a time: a later download replaces it.
    void keep_package(std::uint64_t id, std::vector<std::uint8_t> bytes) {
        const std::lock_guard lock(mutex_);
        package_.emplace(id, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
    }

    [[nodiscard]] std::shared_ptr<const std::vector<std::uint8_t>> package(std::uint64_t id) const {
        const std::lock_guard lock(mutex_);
        return package_ && package_->first == id ? package_->second : nullptr;
    }

  private:
    static constexpr std::size_t kKept = 8;
    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, std::shared_ptr<const Update>> updates_;
    std::optional<std::pair<std::uint64_t, std::shared_ptr<const std::vector<std::uint8_t>>>>
        package_;
};

}  // namespace weft::plugins
