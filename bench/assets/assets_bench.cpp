// Throughput of a lookup with decompression over the whole embedded tree (bytes of output per
// second), beside bare BrotliDecoderDecompress of the same streams into buffers of the known
// size, which is as fast as decoding them can be; and what a miss and a bare index hit cost.
//
// Each decompression benchmark also reports the page faults per iteration: a lookup hands out a
// new buffer every time, and whether glibc gives that memory back to the kernel between
// lookups (so that it is faulted in again) depends on its trimming heuristics rather than on the
// decoding. With TOVRA_BENCH_KEEP_HEAP set in the environment the benchmark turns trimming and
// large-block mmap off for the whole run, which shows the decoding cost alone.

#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "context/assets/embedded_asset_tables.hpp"
#include "context/assets/embedded_assets.hpp"

namespace tovra {
const EmbeddedAssetTables& bench_asset_tables() noexcept;
}  // namespace tovra

namespace {

const tovra::EmbeddedAssetTables& tables() {
    return tovra::bench_asset_tables();
}

[[maybe_unused]] const bool kKeepHeap = [] {
    if (std::getenv("TOVRA_BENCH_KEEP_HEAP") == nullptr) {
        return false;
    }
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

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

void report(benchmark::State& state, long faults_before) {
    state.SetBytesProcessed(state.iterations() * total_decoded());
    state.counters["faults"] = benchmark::Counter(
        static_cast<double>(minor_faults() - faults_before), benchmark::Counter::kAvgIterations);
}

void BM_LookupAndDecompress(benchmark::State& state) {
    const tovra::EmbeddedAssets assets(tables());
    const auto entries = tables().index.entries();
    std::vector<std::string> keys;
    for (const auto& e : entries) {
        keys.emplace_back(e.key());
    }
    const long faults = minor_faults();
    for (auto _ : state) {
        for (const std::string& key : keys) {
            auto contents = assets.get(key);
            benchmark::DoNotOptimize(contents);
        }
    }
    report(state, faults);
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
    const long faults = minor_faults();
    for (auto _ : state) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::size_t size = sizes[i];
            const BrotliDecoderResult r = BrotliDecoderDecompress(
                entries[i].value().size(), entries[i].value().data(), &size, buffer.data());
            benchmark::DoNotOptimize(r);
            benchmark::ClobberMemory();
        }
    }
    report(state, faults);
}
BENCHMARK(BM_BareBrotliDecompress)->Unit(benchmark::kMillisecond);

// The same, but with a fresh buffer per file, as a lookup has to hand out.
void BM_BareBrotliDecompressFreshBuffer(benchmark::State& state) {
    const auto entries = tables().index.entries();
    const std::vector<std::size_t>& sizes = decoded_sizes();
    const long faults = minor_faults();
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
    report(state, faults);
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
