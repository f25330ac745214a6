// Throughput of a lookup with decompression over the whole embedded tree (bytes of output per
// second), beside bare BrotliDecoderDecompress of the same streams into buffers of the known
// size, which is as fast as decoding them can be; and what a miss and a bare index hit cost.

#include <brotli/decode.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "context/assets/embedded_asset_tables.hpp"
#include "context/assets/embedded_assets.hpp"

namespace tovra {
const EmbeddedAssetTables& bench_asset_tables() noexcept;
}  // namespace tovra

namespace {

const tovra::EmbeddedAssetTables& tables() { return tovra::bench_asset_tables(); }

// The decompressed size of every entry, measured once.
const std::vector<std::size_t>& decoded_sizes() {
    static const std::vector<std::size_t> sizes = [] {
        std::vector<std::size_t> out;
        const tovra::EmbeddedAssets assets(tables());
        for (const auto& entry : tables().index.entries()) {
            out.push_back(assets.get(entry.key())->size());
        }
        return out;
    }();
    return sizes;
}

std::int64_t total_decoded() {
    std::int64_t total = 0;
    for (const std::size_t s : decoded_sizes()) {
        total += static_cast<std::int64_t>(s);
    }
    return total;
}

void BM_LookupAndDecompress(benchmark::State& state) {
    const tovra::EmbeddedAssets assets(tables());
    const auto entries = tables().index.entries();
    std::vector<std::string> keys;
    for (const auto& e : entries) {
        keys.emplace_back(e.key());
    }
    for (auto _ : state) {
        for (const std::string& key : keys) {
            auto contents = assets.get(key);
            benchmark::DoNotOptimize(contents);
        }
    }
    state.SetBytesProcessed(state.iterations() * total_decoded());
}
BENCHMARK(BM_LookupAndDecompress)->Unit(benchmark::kMillisecond);

// The limit: one call per stream into a buffer already of the right size, reused.
void BM_BareBrotliDecompress(benchmark::State& state) {
    const auto entries = tables().index.entries();
    const std::vector<std::size_t>& sizes = decoded_sizes();
    std::size_t largest = 0;
    for (const std::size_t s : sizes) {
        largest = std::max(largest, s);
    }
    std::vector<std::uint8_t> buffer(largest);
    for (auto _ : state) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::size_t size = sizes[i];
            const BrotliDecoderResult r = BrotliDecoderDecompress(
                entries[i].value().size(), entries[i].value().data(), &size, buffer.data());
            benchmark::DoNotOptimize(r);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * total_decoded());
}
BENCHMARK(BM_BareBrotliDecompress)->Unit(benchmark::kMillisecond);

// The same, but with a fresh buffer per file, as a lookup has to hand out.
void BM_BareBrotliDecompressFreshBuffer(benchmark::State& state) {
    const auto entries = tables().index.entries();
    const std::vector<std::size_t>& sizes = decoded_sizes();
    for (auto _ : state) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::size_t size = sizes[i];
            const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
            const BrotliDecoderResult r = BrotliDecoderDecompress(
                entries[i].value().size(), entries[i].value().data(), &size, buffer.get());
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(buffer.get());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * total_decoded());
}
BENCHMARK(BM_BareBrotliDecompressFreshBuffer)->Unit(benchmark::kMillisecond);

void BM_LookupMiss(benchmark::State& state) {
    const tovra::EmbeddedAssets assets(tables());
    // Misses of the shapes an asset server tries: a path with ".html" or "/index.html" added,
    // and a stored path in other letter case.
    const std::vector<std::string> misses = {"/channels/@me", "/channels/@me.html",
                                             "/channels/@me/index.html", "/INDEX.HTML"};
    std::size_t i = 0;
    for (auto _ : state) {
        auto contents = assets.get(misses[i++ % misses.size()]);
        benchmark::DoNotOptimize(contents);
    }
}
BENCHMARK(BM_LookupMiss);

// One hash and one comparison: finding an entry without decompressing it.
void BM_IndexHit(benchmark::State& state) {
    std::vector<std::string> keys;
    for (const auto& e : tables().index.entries()) {
        keys.emplace_back(e.key());
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto* entry = tables().index.find(keys[i++ % keys.size()]);
        benchmark::DoNotOptimize(entry);
    }
}
BENCHMARK(BM_IndexHit);

}  // namespace
