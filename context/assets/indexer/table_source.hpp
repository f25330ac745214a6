#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "weft/core/error.hpp"
#include "weft/phf/phf_map.hpp"

namespace tovra::indexer {

// One entry of the index as it will be stored: the key and where its stream lies in the blob.
struct StoredEntry {
    std::string_view key;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

struct TableSourceInput {
    std::string symbol;         // the blob's linker symbol; a C identifier
    std::string function_name;  // defined in namespace tovra, returns the tables
    std::string blob_path;      // assembled in with .incbin
    std::uint64_t blob_size = 0;
    std::uint64_t hash_key = 0;
    std::span<const weft::PhfDisplacement> displacements;
    std::span<const StoredEntry> entries;        // in slot order
    std::span<const std::string> script_hashes;  // each "'sha256-...'"
};

// The C++ source of the constant tables. The compressed streams stay out of it: the assembler
// includes the blob file whole, so that a large build compiles as fast as a small one.
[[nodiscard]] weft::Result<std::string> table_source(const TableSourceInput& input);

}  // namespace tovra::indexer
