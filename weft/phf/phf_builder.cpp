/*
 * Searches for a PhfLayout under which PhfMap's lookup sends every key to a slot of its own.
 * build_phf_layout rejects a zero bucket size and repeated keys, then takes candidate hash keys
 * from a fixed sequence and passes each to try_key, up to kMaxAttempts times. try_key groups the
 * keys into buckets by g and, fullest bucket first, searches displacement pairs until every key of
 * the bucket lands on a free, distinct slot. The first hash key that places every bucket is used,
 * so the result depends only on the keys and their order.
 */
#include "weft/phf/phf_builder.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_set>

namespace weft {
namespace {

// SplitMix64: a fixed sequence of candidate hash keys, so that the build is reproducible.
class KeySequence {
  public:
    // Starting from the fixed state, the nth call returns the same value on every run.
    std::uint64_t next() noexcept {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

  private:
    std::uint64_t state_ = 0x7f4a7c15d1b54a32ULL;
};

constexpr std::size_t kFree = std::numeric_limits<std::size_t>::max();
constexpr int kMaxAttempts = 1000;

// Tries one hash key; fills `layout` and returns true when every bucket found a pair.
bool try_key(std::span<const std::string_view> keys, std::size_t bucket_count,
             std::uint64_t hash_key, PhfLayout& layout) {
    const std::size_t n = keys.size();
    // The hashes depend on hash_key, so they are computed again on each try.
    std::vector<PhfHashes> hashes(n);
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < n; ++i) {
        hashes[i] = phf_hashes(keys[i], hash_key);
        // This is the same reduction as PhfMap::slot, because displacements gets bucket_count
        // entries.
        buckets[hashes[i].g % bucket_count].push_back(i);
    }
    // Fullest buckets first, while most slots are still free; ties by bucket number, so that
    // the order is the same on every platform.
    std::vector<std::size_t> order(bucket_count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (buckets[a].size() != buckets[b].size()) {
            return buckets[a].size() > buckets[b].size();
        }
        return a < b;
    });

    layout.hash_key = hash_key;
    // The layout is reset here because it is reused across attempts.
    layout.displacements.assign(bucket_count, PhfDisplacement{});
    layout.slots.assign(n, kFree);
    std::vector<bool> taken(n, false);
    // A new generation for each pair replaces clearing a set: a slot stamped with the current
    // generation already holds another key of the same bucket.
    std::vector<std::uint64_t> tried_in(n, 0);  // generation stamp: slot used by this try
    std::uint64_t generation = 0;
    std::vector<std::size_t> candidate;
    // d1 and d2 each run from 0 to n - 1, capped to fit 32 bits, so a bucket gets up to n * n
    // pairs; n = 3 gives 9.
    const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(n, 0xffffffffU));

    for (const std::size_t b : order) {
        const std::vector<std::size_t>& bucket = buckets[b];
        if (bucket.empty()) {
            break;  // sorted by size: the rest are empty too
        }
        bool placed = false;
        for (std::uint32_t d1 = 0; d1 < limit && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < limit && !placed; ++d2) {
                ++generation;
                candidate.clear();
                const PhfDisplacement d{d1, d2};
                for (const std::size_t i : bucket) {
                    // Same formula as PhfMap::slot: the displaced hash modulo the number of
                    // entries.
                    const std::size_t s = phf_displace(hashes[i], d) % n;
                    if (taken[s] || tried_in[s] == generation) {
                        break;
                    }
                    tried_in[s] = generation;
                    candidate.push_back(s);
                }
                // `taken` is only set once the whole bucket fits, so a partial candidate leaves
                // nothing to undo.
                if (candidate.size() != bucket.size()) {
                    continue;
                }
                for (std::size_t k = 0; k < bucket.size(); ++k) {
                    taken[candidate[k]] = true;
                    layout.slots[bucket[k]] = candidate[k];
                }
                layout.displacements[b] = d;
                placed = true;
            }
        }
        // A bucket with no pair fails this hash key, and the caller draws the next one.
        if (!placed) {
            return false;
        }
    }
    return true;
}

}  // namespace

Result<PhfLayout> build_phf_layout(std::span<const std::string_view> keys,
                                   std::size_t keys_per_bucket) {
    if (keys_per_bucket == 0) {
        return fail("the number of keys per bucket must be positive");
    }
    {
        std::unordered_set<std::string_view> seen;
        for (const std::string_view key : keys) {
            if (!seen.insert(key).second) {
                return fail("repeated key \"" + std::string(key) + "\"");
            }
        }
    }
    KeySequence candidates;
    PhfLayout layout;
    // The hash key is still drawn, the sequence's first value; displacements and slots stay empty.
    if (keys.empty()) {
        layout.hash_key = candidates.next();
        return layout;
    }
    // Rounded up: 12 keys at 5 per bucket give (12 + 4) / 5 = 3 buckets.
    const std::size_t bucket_count = (keys.size() + keys_per_bucket - 1) / keys_per_bucket;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (try_key(keys, bucket_count, candidates.next(), layout)) {
            return layout;
        }
    }
    return fail("no hash key places every key at its own slot");
}

}  // namespace weft
