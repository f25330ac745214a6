/*
 * Tests a perfect hash map and its builder. build_phf_layout picks a hash key, a list of
 * displacement pairs and one slot per key, and BuiltMap places each key's entry at its slot.
 * PhfMap then hashes a queried key with SipHash-1-3-128 under that hash key, uses a displacement
 * pair to compute the slot, and compares the stored key bytes at that slot. The tests check that
 * slots are distinct, that keys not stored are missed, the empty case, the exact slot formula,
 * that building is deterministic, and that repeated keys and a zero bucket size are refused.
 */
#include "weft/phf/phf_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "weft/phf/phf_builder.hpp"
#include "weft/phf/siphash.hpp"

namespace {

// An entry holds four 64-bit-sized fields, matching the four values build fills in: key pointer,
// key length, value pointer and value count.
static_assert(sizeof(weft::PhfEntry<std::uint8_t>) == 4 * sizeof(std::uint64_t));

// A map built over `keys`, with each entry's value pointing at one byte that names its key.
struct BuiltMap {
    std::vector<std::string> keys;
    std::vector<std::uint8_t> values;
    weft::PhfLayout layout;
    std::vector<weft::PhfEntry<std::uint8_t>> entries;

    weft::PhfMap<std::uint8_t> map() const {
        return {layout.hash_key, layout.displacements, entries};
    }
};

// Value i is the single byte i, so a lookup can confirm which key's entry it found;
// layout.slots[i] names where key i's entry goes.
BuiltMap build(std::vector<std::string> keys) {
    BuiltMap b;
    b.keys = std::move(keys);
    b.values.resize(b.keys.size());
    std::vector<std::string_view> views(b.keys.begin(), b.keys.end());
    auto layout = weft::build_phf_layout(views);
    EXPECT_TRUE(layout.has_value()) << layout.error().message();
    b.layout = *layout;
    // The table has exactly one entry per key, with no empty slots.
    b.entries.resize(b.keys.size());
    for (std::size_t i = 0; i < b.keys.size(); ++i) {
        b.values[i] = static_cast<std::uint8_t>(i);
        b.entries[b.layout.slots[i]] = {b.keys[i].data(), b.keys[i].size(), &b.values[i], 1};
    }
    return b;
}

// A fixed list of asset-like paths, the same on every call for a given n.
std::vector<std::string> paths(std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back("/assets/" + std::to_string(i * 7919 % 100003) + ".js");
    }
    return out;
}

TEST(PhfMap, EveryKeyHasItsOwnSlotForManySizes) {
    for (const std::size_t n : {1U, 2U, 4U, 5U, 6U, 11U, 238U, 1000U}) {
        const BuiltMap b = build(paths(n));
        const auto map = b.map();
        // One displacement pair per five keys, rounded up: n = 1 gives 1, n = 11 gives 3, n = 1000
        // gives 200.
        EXPECT_EQ(map.displacements().size(), (n + 4) / 5) << n;
        std::set<std::size_t> slots;
        for (std::size_t i = 0; i < n; ++i) {
            const auto slot = map.slot(b.keys[i]);
            ASSERT_TRUE(slot.has_value());
            EXPECT_EQ(*slot, b.layout.slots[i]);
            slots.insert(*slot);
            const auto* entry = map.find(b.keys[i]);
            ASSERT_NE(entry, nullptr) << b.keys[i];
            EXPECT_EQ(entry->key(), b.keys[i]);
            EXPECT_EQ(entry->value().front(), static_cast<std::uint8_t>(i));
        }
        // n distinct slots for n keys means no two keys share a slot.
        EXPECT_EQ(slots.size(), n);
    }
}

TEST(PhfMap, KeysThatAreNotStoredAreNotFound) {
    const BuiltMap b = build({"/index.html", "/sw.js", "/assets/a.css", "/robots.txt"});
    const auto map = b.map();
    // Near misses: no leading slash, changed case, an added slash, a shortened suffix, the empty
    // key and a bare slash.
    for (const std::string_view miss :
         {"index.html", "/Index.html", "/index.html/", "/index.htm", "", "/"}) {
        EXPECT_EQ(map.find(miss), nullptr) << miss;
    }
    // A key with an embedded NUL is compared by its length, not as a C string.
    EXPECT_EQ(map.find(std::string_view("/sw.js\0", 7)), nullptr);
}

TEST(PhfMap, EmptyMapFindsNothing) {
    // A default-constructed map has no entries, so every lookup fails without hashing into a
    // table.
    const weft::PhfMap<std::uint8_t> empty;
    EXPECT_FALSE(empty.slot("/index.html").has_value());
    EXPECT_EQ(empty.find("/index.html"), nullptr);
    EXPECT_EQ(empty.find(""), nullptr);

    // With no keys the builder still succeeds and produces no displacement pairs.
    auto layout = weft::build_phf_layout({});
    ASSERT_TRUE(layout.has_value());
    EXPECT_TRUE(layout->displacements.empty());
    EXPECT_EQ(weft::PhfMap<std::uint8_t>(layout->hash_key, {}, {}).find("/"), nullptr);
}

TEST(PhfMap, SlotFollowsTheHashHalvesAndWrappingArithmetic) {
    // The map must agree with tables generated elsewhere, so pin the derivation down: g, f1
    // and f2 from SipHash-1-3-128 under (0, key), the pair at g mod pairs, and 32-bit wrapping.
    const std::uint64_t hash_key = 0x0123456789abcdefULL;
    const std::vector<weft::PhfDisplacement> pairs = {
        {0xfffffff1U, 0x80000003U}, {7, 0xffffffffU}, {0x10001U, 3}};
    std::vector<weft::PhfEntry<std::uint8_t>> entries(97);
    const weft::PhfMap<std::uint8_t> map(hash_key, pairs, entries);
    for (const std::string_view key : {"/index.html", "/assets/0123456789abcdef.js", "x"}) {
        const weft::SipHash128 h = weft::siphash128<1, 3>(0, hash_key, key);
        // g is the high 32 bits of the first hash half, f1 its low 32 bits, and f2 the low 32 bits
        // of the second half.
        const auto g = static_cast<std::uint32_t>(h.first >> 32);
        const auto f1 = static_cast<std::uint64_t>(static_cast<std::uint32_t>(h.first));
        const auto f2 = static_cast<std::uint64_t>(static_cast<std::uint32_t>(h.second));
        const weft::PhfDisplacement d = pairs[g % pairs.size()];
        // Computed in 64 bits and then reduced modulo 2^32 to copy 32-bit wrapping; pairs such as
        // 0xfffffff1 make the wrap actually happen before the final modulo 97.
        const std::uint64_t wide = std::uint64_t{d.d2} + f1 * d.d1 + f2;
        EXPECT_EQ(map.slot(key), (wide % (std::uint64_t{1} << 32)) % entries.size()) << key;
    }
}

TEST(PhfBuilder, IsDeterministic) {
    const std::vector<std::string> keys = paths(238);
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    // Two builds over the same keys must give the same hash key, slots and pairs, so a table built
    // once can be built again identically.
    const auto a = weft::build_phf_layout(views);
    const auto b = weft::build_phf_layout(views);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->hash_key, b->hash_key);
    EXPECT_EQ(a->slots, b->slots);
    ASSERT_EQ(a->displacements.size(), b->displacements.size());
    for (std::size_t i = 0; i < a->displacements.size(); ++i) {
        EXPECT_EQ(a->displacements[i].d1, b->displacements[i].d1);
        EXPECT_EQ(a->displacements[i].d2, b->displacements[i].d2);
    }
}

TEST(PhfBuilder, RefusesRepeatedKeysAndZeroBucketSize) {
    const std::vector<std::string_view> repeated = {"/a", "/b", "/a"};
    // A repeated key makes a perfect hash impossible, and the error message must name the repeated
    // key.
    const auto layout = weft::build_phf_layout(repeated);
    ASSERT_FALSE(layout.has_value());
    EXPECT_NE(layout.error().message().find("/a"), std::string::npos);
    const std::vector<std::string_view> one = {"/a"};
    // The second argument is the bucket size; zero is refused instead of dividing by it.
    EXPECT_FALSE(weft::build_phf_layout(one, 0).has_value());
}

}  // namespace
