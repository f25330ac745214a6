#pragma once

// The application's embedded web-client build as the platform sees it. It holds references to
// constant tables only, so creating it copies nothing, and each lookup decompresses into a new
// buffer of its own: any number of threads may use one object at once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "context/assets/embedded_asset_tables.hpp"
#include "weft/assets/assets.hpp"

namespace tovra {

class EmbeddedAssets final : public weft::Assets {
  public:
    // Keeps a copy of the three references; the tables must outlive the object.
    explicit EmbeddedAssets(const EmbeddedAssetTables& tables) noexcept : tables_(tables) {}

    [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
    [[nodiscard]] std::size_t size() const override;
    void for_each(
        const std::function<void(std::string_view path, std::span<const std::uint8_t> stored)>&
            visit) const override;
    [[nodiscard]] std::vector<weft::CspHash> csp_hashes(std::string_view html_path) const override;

    [[nodiscard]] const EmbeddedAssetTables& tables() const noexcept { return tables_; }

  private:
    EmbeddedAssetTables tables_;
};

}  // namespace tovra
