#pragma once

// The application context: every compiled-in value of the program, assembled into one record.

#include "context/assets/embedded_asset_tables.hpp"
#include "weft/app/app_context.hpp"

namespace tovra {

// The program's own embedded web-client tables (generated at build time).
inline const EmbeddedAssetTables& program_asset_tables() {
    return embedded_asset_tables();
}

// Builds the record; its only inputs are the program's constants and the asset tables, which
// it refers to without copying.
weft::AppContext build_app_context(const EmbeddedAssetTables& tables);

// The entry the context thread runs.
weft::AppContext create_app_context(const EmbeddedAssetTables& tables);

}  // namespace tovra
