#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "weft/core/error.hpp"

namespace tovra::indexer {

struct AssetFile {
    std::string key;                  // "/" and the path relative to the tree, "/" between levels
    std::vector<std::uint8_t> bytes;  // the whole file
};

// Every regular file under `root`, in byte order of their keys, so that the same tree always
// gives the same tables whatever order the file system lists it in. A root that does not
// exist gives no files; one that is not a directory, or a file that cannot be read, fails.
[[nodiscard]] weft::Result<std::vector<AssetFile>> walk_asset_tree(
    const std::filesystem::path& root);

}  // namespace tovra::indexer
