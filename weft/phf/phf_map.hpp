#pragma once

// A read-only perfect-hash map over constant tables: one SipHash-1-3 hash of the key picks a
// displacement pair, the pair and the hash give the one slot where the key can be, and one
// comparison settles it. There is no probing and nothing to resolve.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace weft {

// The three 32-bit values the index uses out of a key's 128-bit hash.
struct PhfHashes {
    std::uint32_t g = 0;   // selects the displacement pair
    std::uint32_t f1 = 0;  // scaled by the pair's d1
    std::uint32_t f2 = 0;  // added as is
};

// SipHash-1-3 (128-bit output) of the key's bytes under the key words (0, hash_key): g is the
// high half of the first output word, f1 its low half, f2 the low half of the second word.
[[nodiscard]] PhfHashes phf_hashes(std::string_view key, std::uint64_t hash_key) noexcept;

struct PhfDisplacement {
    std::uint32_t d1 = 0;
    std::uint32_t d2 = 0;
};

// (d2 + f1 * d1 + f2) modulo 2^32, before the reduction to the number of entries.
[[nodiscard]] constexpr std::uint32_t phf_displace(PhfHashes h, PhfDisplacement d) noexcept {
    return d.d2 + h.f1 * d.d1 + h.f2;
}

// One stored entry, four 64-bit words on the platforms we build for: the key's address and
// length in bytes, and the value's address and length in elements. Both refer to constant data.
template <typename Value>
struct PhfEntry {
    const char* key_data = nullptr;
    std::uint64_t key_size = 0;
    const Value* value_data = nullptr;
    std::uint64_t value_size = 0;

    [[nodiscard]] constexpr std::string_view key() const noexcept {
        return {key_data, static_cast<std::size_t>(key_size)};
    }
    [[nodiscard]] constexpr std::span<const Value> value() const noexcept {
        return {value_data, static_cast<std::size_t>(value_size)};
    }
};

// A view of the three tables; it copies and owns none of them, so the tables must outlive it
// (they are normally constant data of the program). Safe to use from any number of threads.
template <typename Value>
class PhfMap {
  public:
    using Entry = PhfEntry<Value>;

    constexpr PhfMap() noexcept = default;
    constexpr PhfMap(std::uint64_t hash_key, std::span<const PhfDisplacement> displacements,
                     std::span<const Entry> entries) noexcept
        : hash_key_(hash_key), displacements_(displacements), entries_(entries) {}

    [[nodiscard]] constexpr std::uint64_t hash_key() const noexcept { return hash_key_; }
    [[nodiscard]] constexpr std::span<const PhfDisplacement> displacements() const noexcept {
        return displacements_;
    }
    [[nodiscard]] constexpr std::span<const Entry> entries() const noexcept { return entries_; }
    [[nodiscard]] constexpr std::size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] constexpr bool empty() const noexcept { return entries_.empty(); }

    // The only slot where `key` can be stored; nothing when the map has no displacement pairs
    // (or, in a malformed map, no entries).
    [[nodiscard]] std::optional<std::size_t> slot(std::string_view key) const noexcept {
        if (displacements_.empty() || entries_.empty()) {
            return std::nullopt;
        }
        const PhfHashes h = phf_hashes(key, hash_key_);
        const PhfDisplacement d = displacements_[h.g % displacements_.size()];
        return phf_displace(h, d) % entries_.size();
    }

    // The entry stored under exactly `key` (same length, same bytes), or null.
    [[nodiscard]] const Entry* find(std::string_view key) const noexcept {
        const std::optional<std::size_t> at = slot(key);
        if (!at) {
            return nullptr;
        }
        const Entry& entry = entries_[*at];
        return entry.key() == key ? &entry : nullptr;
    }

  private:
    std::uint64_t hash_key_ = 0;
    std::span<const PhfDisplacement> displacements_;
    std::span<const Entry> entries_;
};

}  // namespace weft
