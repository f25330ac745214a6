/*
 * Serves the embedded web client from constant tables: a perfect-hash index maps each path to its
 * Brotli stream, and every lookup decompresses into a buffer of its own.
 */
#include "context/assets/embedded_assets.hpp"

#include "context/assets/brotli_decompress.hpp"

namespace tovra {

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(std::string_view key) const {
    const auto* entry = tables_.index.find(key);
    if (entry == nullptr) {
        return std::nullopt;
    }
    // A stream that fails to decompress also yields nothing, so callers cannot tell it from an
    // absent key.
    return decompress_brotli_stream(entry->value());
}

std::size_t EmbeddedAssets::size() const {
    return tables_.index.size();
}

void EmbeddedAssets::for_each(
    const std::function<void(std::string_view path, std::span<const std::uint8_t> stored)>& visit)
    const {
    // The stored bytes are passed on still compressed; nothing is decompressed here.
    for (const auto& entry : tables_.index.entries()) {
        visit(entry.key(), entry.value());
    }
}

std::vector<weft::CspHash> EmbeddedAssets::csp_hashes(std::string_view html_path) const {
    // The hashes every page shares come first, then the page's own; a path with no per-page entry
    // gets only the shared ones.
    std::vector<weft::CspHash> hashes(tables_.script_hashes.begin(), tables_.script_hashes.end());
    if (const auto* page = tables_.per_page.find(html_path)) {
        hashes.insert(hashes.end(), page->value().begin(), page->value().end());
    }
    return hashes;
}

}  // namespace tovra
