#pragma once

// Scope values that a grant or a plugin hands to the commands that read a scope, and the caches
// of their decoded forms.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace weft {

// Plain value type; owns its values.
struct Scope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;

    friend bool operator==(const Scope&, const Scope&) = default;
};

// Scopes by scope id, and by plugin name.
using CommandScopes = std::map<std::uint64_t, Scope>;
using GlobalScopes = std::map<std::string, Scope, std::less<>>;

// Decoded scope values, one per value type, filled on first use. Safe to use from several
// threads at once. Moving is for building only: a cache that another thread may be using must
// not be moved.
class ScopeCache {
  public:
    ScopeCache() = default;
    ScopeCache(ScopeCache&& other) noexcept : values_(std::move(other.values_)) {}
    ScopeCache& operator=(ScopeCache&& other) noexcept {
        values_ = std::move(other.values_);
        return *this;
    }
    ScopeCache(const ScopeCache&) = delete;
    ScopeCache& operator=(const ScopeCache&) = delete;
    ~ScopeCache() = default;

    // The cached value of type T, made with `make()` (which returns a T) the first time. The
    // value lives as long as the cache or the last pointer to it.
    template <typename T, typename Make>
    std::shared_ptr<const T> get_or_insert(Make&& make) {
        const std::lock_guard lock(mutex_);
        auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
        if (inserted) it->second = std::make_shared<const T>(std::forward<Make>(make)());
        return std::static_pointer_cast<const T>(it->second);
    }

    [[nodiscard]] std::size_t size() const {
        const std::lock_guard lock(mutex_);
        return values_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::map<std::type_index, std::shared_ptr<const void>> values_;
};

using CommandScopeCache = std::map<std::uint64_t, ScopeCache>;

}  // namespace weft
