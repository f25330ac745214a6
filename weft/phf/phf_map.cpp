/*
 * Takes a key's three 32-bit lookup values from one SipHash-1-3 of its bytes, keyed by (0,
 * hash_key).
 */
#include "weft/phf/phf_map.hpp"

#include "weft/phf/siphash.hpp"

namespace weft {

PhfHashes phf_hashes(std::string_view key, std::uint64_t hash_key) noexcept {
    const SipHash128 h = siphash128<1, 3>(0, hash_key, key);
    return PhfHashes{static_cast<std::uint32_t>(h.first >> 32), static_cast<std::uint32_t>(h.first),
                     static_cast<std::uint32_t>(h.second)};
}

}  // namespace weft
