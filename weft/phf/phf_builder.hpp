#pragma once

// Chooses the hash key and displacement pairs of a PhfMap for a fixed set of keys: the
// "hash, displace and compress" construction. It runs when the tables are generated, not in a
// program that only looks keys up.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "weft/core/error.hpp"
#include "weft/phf/phf_map.hpp"

namespace weft {

struct PhfLayout {
    std::uint64_t hash_key = 0;
    std::vector<PhfDisplacement> displacements;  // one pair per bucket
    std::vector<std::size_t> slots;              // slots[i]: where keys[i] goes
};

// Places every key at its own slot under PhfMap's lookup, with one bucket per
// `keys_per_bucket` keys, rounded up. Deterministic: the same keys in the same order give the
// same layout. No keys give no displacement pairs (the hash key is still chosen, so that an
// empty map can share it). Fails on a repeated key.
[[nodiscard]] Result<PhfLayout> build_phf_layout(std::span<const std::string_view> keys,
                                                 std::size_t keys_per_bucket = 5);

}  // namespace weft
