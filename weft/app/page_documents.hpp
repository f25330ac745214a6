#pragma once

// Which document each webview shows: a number per webview that moves on with every
// navigation, so that work aimed at one document can tell it has been replaced. Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace weft::detail {

class PageDocuments {
  public:
    [[nodiscard]] std::uint64_t current(std::string_view webview_label) const {
        const std::lock_guard lock(mutex_);
        const auto found = documents_.find(webview_label);
        return found == documents_.end() ? 0 : found->second;
    }

    void navigated(std::string_view webview_label) {
        const std::lock_guard lock(mutex_);
        auto found = documents_.find(webview_label);
        if (found == documents_.end()) {
            found = documents_.emplace(std::string(webview_label), 0).first;
        }
        ++found->second;
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::uint64_t, std::less<>> documents_;
};

}  // namespace weft::detail
