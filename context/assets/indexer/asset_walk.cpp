/*
 * Collects every regular file under a root as a key and its whole contents. Keys are the
 * root-relative path, with "/" in front and "/" between levels. The list is sorted by key, so the
 * indexer's output does not depend on the order the file system lists entries in.
 */
#include "context/assets/indexer/asset_walk.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace tovra::indexer {
namespace fs = std::filesystem;

namespace {

weft::Result<std::vector<std::uint8_t>> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return weft::fail("cannot open " + path.string());
    }
    // The stream was opened at its end, so the position is the file size; it then seeks back and
    // reads exactly that many bytes.
    const std::streamoff size = in.tellg();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in || in.gcount() != size) {
        return weft::fail("cannot read " + path.string());
    }
    return bytes;
}

}  // namespace

weft::Result<std::vector<AssetFile>> walk_asset_tree(const fs::path& root) {
    std::error_code ec;
    const fs::file_status status = fs::status(root, ec);
    // Checked before ec, so a missing root gives an empty list whatever ec holds.
    if (status.type() == fs::file_type::not_found) {
        return std::vector<AssetFile>{};
    }
    if (ec || status.type() != fs::file_type::directory) {
        return weft::fail(root.string() + " is not a directory");
    }

    std::vector<AssetFile> files;
    fs::recursive_directory_iterator it(root, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Entries whose type cannot be read are skipped, not treated as failures; directories and
        // other non-regular entries are skipped too.
        if (!it->is_regular_file(ec) || ec) {
            continue;
        }
        const fs::path& path = it->path();
        auto bytes = read_file(path);
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        // A file at root/js/app.js gets the key "/js/app.js".
        std::string key = "/";
        key += path.lexically_relative(root).generic_string();
        files.push_back({std::move(key), std::move(*bytes)});
    }
    // A listing or increment error ends the loop and fails the whole walk.
    if (ec) {
        return weft::fail("cannot list " + root.string() + ": " + ec.message());
    }
    std::sort(files.begin(), files.end(),
              [](const AssetFile& a, const AssetFile& b) { return a.key < b.key; });
    return files;
}

}  // namespace tovra::indexer
