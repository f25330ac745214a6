#pragma once

// SipHash (Aumasson and Bernstein) in its 128-bit output form, with the number of compression
// and finalisation rounds as parameters: SipHash-1-3 keys the perfect-hash index, SipHash-2-4
// is the variant the published test vectors cover, and both run through the same code.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace weft {

struct SipHash128 {
    std::uint64_t first = 0;   // bytes 0 to 7 of the tag, read little-endian
    std::uint64_t second = 0;  // bytes 8 to 15

    friend constexpr bool operator==(const SipHash128&, const SipHash128&) = default;
};

namespace detail {

constexpr std::uint64_t siphash_rotl(std::uint64_t x, int b) noexcept {
    return (x << b) | (x >> (64 - b));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    constexpr void round() noexcept {
        v0 += v1;
        v1 = siphash_rotl(v1, 13);
        v1 ^= v0;
        v0 = siphash_rotl(v0, 32);
        v2 += v3;
        v3 = siphash_rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = siphash_rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = siphash_rotl(v1, 17);
        v1 ^= v2;
        v2 = siphash_rotl(v2, 32);
    }

    template <int Rounds>
    constexpr void rounds() noexcept {
        for (int i = 0; i < Rounds; ++i) {
            round();
        }
    }
};

constexpr std::uint64_t siphash_load_le(const unsigned char* p, std::size_t n) noexcept {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) {
        word |= std::uint64_t{p[i]} << (8 * i);
    }
    return word;
}

}  // namespace detail

// The 128-bit tag of `data` under the key (k0, k1), where k0 is the key's first eight bytes read
// little-endian and k1 its last eight.
template <int CompressionRounds, int FinalizationRounds>
constexpr SipHash128 siphash128(std::uint64_t k0, std::uint64_t k1,
                                std::span<const unsigned char> data) noexcept {
    detail::SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL ^ 0xeeULL,
                       k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
    const std::size_t whole = data.size() - data.size() % 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        const std::uint64_t m = detail::siphash_load_le(data.data() + i, 8);
        s.v3 ^= m;
        s.rounds<CompressionRounds>();
        s.v0 ^= m;
    }
    const std::uint64_t last = (std::uint64_t{data.size() & 0xffU} << 56) |
                               detail::siphash_load_le(data.data() + whole, data.size() - whole);
    s.v3 ^= last;
    s.rounds<CompressionRounds>();
    s.v0 ^= last;

    SipHash128 out;
    s.v2 ^= 0xee;
    s.rounds<FinalizationRounds>();
    out.first = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    s.v1 ^= 0xdd;
    s.rounds<FinalizationRounds>();
    out.second = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    return out;
}

template <int CompressionRounds, int FinalizationRounds>
SipHash128 siphash128(std::uint64_t k0, std::uint64_t k1, std::string_view data) noexcept {
    return siphash128<CompressionRounds, FinalizationRounds>(
        k0, k1,
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(data.data()),
                                       data.size()));
}

}  // namespace weft
