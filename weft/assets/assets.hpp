#pragma once

// What the platform asks of an application's embedded files: the local asset origin serves
// them, and a content-security policy (when one is configured) takes their script hashes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace weft {

// One content hash for a content-security policy.
struct CspHash {
    enum class Kind : std::uint64_t { Script = 0, Style = 1 };
    Kind kind = Kind::Script;
    // "'sha256-<Base64>'"; refers to constant data, never owned.
    std::string_view text;
};

// Implemented by the application context; lives as long as the application. Every operation
// may be called from any thread at once.
class Assets {
  public:
    virtual ~Assets() = default;

    // A hook the platform calls once when the application is built.
    virtual void setup() {}

    // The file stored under `key` (an absolute path, "/" first), decompressed into a new
    // buffer owned by the caller; nothing when there is no such file or it cannot be decoded.
    [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> get(
        std::string_view key) const = 0;

    // Every stored file, in the order of the entry table: its path and its stored bytes.
    [[nodiscard]] virtual std::size_t size() const = 0;
    virtual void for_each(
        const std::function<void(std::string_view path, std::span<const std::uint8_t> stored)>&
            visit) const = 0;

    // The hashes a content-security policy of the HTML file at `html_path` would take.
    [[nodiscard]] virtual std::vector<CspHash> csp_hashes(std::string_view html_path) const = 0;
};

}  // namespace weft
