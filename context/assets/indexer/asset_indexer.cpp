// tovra_asset_indexer: turns the web client's build output into the program's constant asset
// tables. Every file becomes one Brotli stream (window exponent 22) in a blob that the
// assembler includes whole; every script gets its content hash; a perfect-hash index over the
// paths points at the streams.
//
// usage: tovra_asset_indexer --dist DIR --source OUT.cpp --blob OUT.bin --symbol NAME
//                            --function NAME

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "context/assets/indexer/asset_walk.hpp"
#include "context/assets/indexer/brotli_compress.hpp"
#include "context/assets/indexer/script_hash.hpp"
#include "context/assets/indexer/table_source.hpp"
#include "weft/phf/phf_builder.hpp"

namespace {

namespace fs = std::filesystem;
using tovra::indexer::AssetFile;

// Brotli's highest quality, traded for a slower build and a smaller blob.
constexpr int kQuality = 11;
// Also declared in each stream's header; compress_brotli keeps it even for empty files.
constexpr int kWindowBits = 22;
constexpr std::size_t kKeysPerBucket = 5;

struct Options {
    fs::path dist, source, blob;
    std::string symbol, function_name;
};

// The map keeps the last value of a repeated flag. The checks then need an odd argc, so every flag
// has a value, and exactly five distinct names, all of them the known ones. For example, five
// pairs that repeat --dist leave four names and are refused.
std::optional<Options> parse(int argc, char** argv) {
    std::map<std::string, std::string> values;
    for (int i = 1; i + 1 < argc; i += 2) {
        values[argv[i]] = argv[i + 1];
    }
    if (argc % 2 != 1 || values.size() != 5) {
        return std::nullopt;
    }
    for (const char* name : {"--dist", "--source", "--blob", "--symbol", "--function"}) {
        if (!values.contains(name)) {
            return std::nullopt;
        }
    }
    return Options{values["--dist"], values["--source"], values["--blob"], values["--symbol"],
                   values["--function"]};
}

// One file's result, stored at the file's own index in the walk's key order.
struct Compressed {
    std::vector<std::uint8_t> stream;
    std::optional<std::string> script_hash;
};

// Compresses and hashes every file on a few threads; the result is in input order, so the
// output does not depend on scheduling.
weft::Result<std::vector<Compressed>> compress_all(const std::vector<AssetFile>& files) {
    std::vector<Compressed> out(files.size());
    // Each thread claims the next unclaimed index, so every file is taken exactly once and no
    // thread waits for another's file.
    std::atomic<std::size_t> next{0};
    std::mutex error_lock;
    std::optional<weft::Error> error;
    auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            const AssetFile& file = files[i];
            auto stream = tovra::indexer::compress_brotli(file.bytes, kQuality, kWindowBits);
            weft::Result<std::string> hash;
            // Only files with a .js extension are hashed, and only once their compression has
            // succeeded. Any other file keeps the default-constructed result, which counts as
            // success here.
            if (stream && fs::path(file.key).extension() == ".js") {
                hash = tovra::indexer::script_hash_text(file.bytes);
                if (hash) {
                    out[i].script_hash = std::move(*hash);
                }
            }
            // The lock guards the shared error and the stream store. script_hash is written above
            // without it, because each index belongs to one thread only.
            const std::lock_guard lock(error_lock);
            if (!stream) {
                error = stream.error();
            } else if (!hash) {
                error = hash.error();
            } else {
                out[i].stream = std::move(*stream);
            }
        }
    };
    // hardware_concurrency may report 0, which the clamp raises to one thread; more than four is
    // never used.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, 4U);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(work);
    }
    for (std::thread& t : pool) {
        t.join();
    }
    if (error) {
        return std::unexpected(*error);
    }
    return out;
}

// Writes beside the target and then renames over it, so a failed write leaves the previous file in
// place.
weft::Result<void> write_file(const fs::path& path, std::string_view bytes) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return weft::fail("cannot write " + temporary.string());
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        return weft::fail("cannot replace " + path.string() + ": " + ec.message());
    }
    return {};
}

weft::Result<void> run(const Options& options) {
    auto files = tovra::indexer::walk_asset_tree(options.dist);
    if (!files) {
        return std::unexpected(files.error());
    }
    auto compressed = compress_all(*files);
    if (!compressed) {
        return std::unexpected(compressed.error());
    }

    std::vector<std::string_view> keys;
    for (const AssetFile& f : *files) {
        keys.push_back(f.key);
    }
    // Keys keep the walk's sorted order, so layout->slots[i] is the slot of files[i].
    auto layout = weft::build_phf_layout(keys, kKeysPerBucket);
    if (!layout) {
        return std::unexpected(layout.error());
    }

    // Streams lie in the blob in slot order, so that iterating the index reads it front to back.
    std::vector<std::size_t> by_slot(files->size());
    // Inverts the slot map: slots {2, 0, 1} give by_slot {1, 2, 0}, meaning slot 0 holds file 1.
    // This takes slots to be a permutation of 0..n-1.
    for (std::size_t i = 0; i < files->size(); ++i) {
        by_slot[layout->slots[i]] = i;
    }
    std::string blob;
    std::vector<tovra::indexer::StoredEntry> entries;
    for (const std::size_t i : by_slot) {
        const std::vector<std::uint8_t>& stream = (*compressed)[i].stream;
        // Offsets are the running total of earlier streams: streams of 10 and 7 bytes lie at
        // offsets 0 and 10, giving a 17-byte blob.
        entries.push_back({(*files)[i].key, blob.size(), stream.size()});
        blob.append(stream.begin(), stream.end());
    }
    // Script hashes follow the files' key order, not slot order.
    std::vector<std::string> hashes;
    for (const Compressed& c : *compressed) {
        if (c.script_hash) {
            hashes.push_back(*c.script_hash);
        }
    }

    // An absolute path lets the generated source's .incbin find the blob whatever directory the
    // assembler runs in.
    const tovra::indexer::TableSourceInput input{options.symbol,
                                                 options.function_name,
                                                 fs::absolute(options.blob).string(),
                                                 blob.size(),
                                                 layout->hash_key,
                                                 layout->displacements,
                                                 entries,
                                                 hashes};
    auto source = tovra::indexer::table_source(input);
    if (!source) {
        return std::unexpected(source.error());
    }
    // The blob is replaced before the source that names it, so a new source is never left pointing
    // at a blob that failed to write.
    if (auto written = write_file(options.blob, blob); !written) {
        return written;
    }
    if (auto written = write_file(options.source, *source); !written) {
        return written;
    }

    std::uint64_t original = 0;
    for (const AssetFile& f : *files) {
        original += f.bytes.size();
    }
    // Reports the stored (compressed) total against the files' original total.
    std::printf(
        "tovra_asset_indexer: %zu files (%zu scripts), %llu bytes stored for %llu, "
        "%zu displacement pairs\n",
        files->size(), hashes.size(), static_cast<unsigned long long>(blob.size()),
        static_cast<unsigned long long>(original), layout->displacements.size());
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: tovra_asset_indexer --dist DIR --source OUT.cpp --blob OUT.bin "
                     "--symbol NAME --function NAME\n");
        // Exit status 2 means bad arguments, and 1 means the run itself failed.
        return 2;
    }
    if (const auto done = run(*options); !done) {
        std::fprintf(stderr, "tovra_asset_indexer: %s\n", done.error().message().c_str());
        return 1;
    }
    return 0;
}
