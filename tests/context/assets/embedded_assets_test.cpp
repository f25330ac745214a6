#include "context/assets/embedded_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "context/assets/brotli_decompress.hpp"
#include "context/assets/embedded_asset_tables.hpp"
#include "weft/assets/asset_key.hpp"

namespace tovra {
const EmbeddedAssetTables& test_asset_tables() noexcept;
const EmbeddedAssetTables& empty_asset_tables() noexcept;
const EmbeddedAssetTables& missing_asset_tables() noexcept;
}  // namespace tovra

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fs::file_size(path)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

std::string read_text(const fs::path& path) {
    const std::vector<std::uint8_t> b = read_bytes(path);
    return {b.begin(), b.end()};
}

// Every file of the generated tree, by key.
std::map<std::string, fs::path> tree_files() {
    std::map<std::string, fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(TEST_ASSET_TREE)) {
        if (e.is_regular_file()) {
            files["/" + e.path().lexically_relative(TEST_ASSET_TREE).generic_string()] = e.path();
        }
    }
    return files;
}

std::string run(const std::string& command) {
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        return out;
    }
    std::array<char, 256> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe.get()) != nullptr) {
        out += buf.data();
    }
    return out;
}

// The window exponent a Brotli stream declares in its first bits (RFC 7932, section 9.1).
int declared_window_bits(std::span<const std::uint8_t> stream) {
    if (stream.empty()) {
        return -1;
    }
    const unsigned b = stream[0];
    if ((b & 1U) == 0) {
        return 16;
    }
    if (const unsigned n = (b >> 1) & 7U; n != 0) {
        return static_cast<int>(17 + n);
    }
    const unsigned m = (b >> 4) & 7U;
    if (m == 1) {
        return -1;  // the large-window extension, not RFC 7932
    }
    return m == 0 ? 17 : static_cast<int>(8 + m);
}

class TestTree : public ::testing::Test {
  protected:
    const tovra::EmbeddedAssetTables& tables = tovra::test_asset_tables();
    const tovra::EmbeddedAssets assets{tables};
};

TEST_F(TestTree, HasTheShapeOfTheRealBuild) {
    const auto files = tree_files();
    ASSERT_EQ(files.size(), 238U);
    std::map<std::string, int> by_kind;
    std::map<std::string, int> by_folder;
    for (const auto& [key, path] : files) {
        ++by_kind[path.extension().string().substr(1)];
        const std::size_t second_slash = key.find('/', 1);
        ++by_folder[second_slash == std::string::npos ? "/" : key.substr(0, second_slash + 1)];
        if (key.starts_with("/assets/")) {
            // 16 lower-case hexadecimal digits, then the extension.
            const std::string name = key.substr(8);
            EXPECT_EQ(name.find('.'), 16U) << key;
            EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 16U) << key;
        }
    }
    const std::map<std::string, int> kinds = {{"js", 88},    {"css", 43}, {"woff", 20}, {"ttf", 20},
                                              {"woff2", 20}, {"png", 17}, {"mp3", 16},  {"svg", 6},
                                              {"json", 2},   {"xml", 1},  {"wasm", 1},  {"html", 1},
                                              {"mp4", 1},    {"txt", 1},  {"webm", 1}};
    EXPECT_EQ(by_kind, kinds);
    const std::map<std::string, int> folders = {
        {"/", 6}, {"/assets/", 214}, {"/avatars/", 6}, {"/badges/", 5}, {"/web/", 7}};
    EXPECT_EQ(by_folder, folders);
    for (const char* top : {"/index.html", "/manifest.json", "/version.json", "/robots.txt",
                            "/browserconfig.xml", "/sw.js"}) {
        EXPECT_TRUE(files.contains(top)) << top;
    }
    EXPECT_EQ(tables.index.size(), 238U);
    EXPECT_EQ(tables.index.displacements().size(), 48U);
}

TEST_F(TestTree, EveryPathIsAtItsOwnSlotAndDecompressesToItsFile) {
    const auto files = tree_files();
    const auto entries = tables.index.entries();
    std::set<std::string_view> seen;
    std::uint64_t stored = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        const std::string key(entry.key());
        ASSERT_TRUE(files.contains(key)) << key;
        seen.insert(entry.key());
        EXPECT_EQ(tables.index.slot(key), i) << key;
        EXPECT_EQ(tables.index.find(key), &entry) << key;
        EXPECT_EQ(declared_window_bits(entry.value()), 22) << key;
        stored += entry.value_size;

        const auto contents = assets.get(key);
        ASSERT_TRUE(contents.has_value()) << key;
        EXPECT_TRUE(*contents == read_bytes(files.at(key))) << key;
    }
    EXPECT_EQ(seen.size(), files.size());
    EXPECT_EQ(stored, fs::file_size(TEST_ASSET_BLOB));
}

TEST_F(TestTree, StoredStreamsAreDisjointAndSomeFilesDoNotCompress) {
    std::vector<std::pair<const std::uint8_t*, const std::uint8_t*>> ranges;
    int incompressible = 0;
    for (const auto& entry : tables.index.entries()) {
        ranges.emplace_back(entry.value().data(), entry.value().data() + entry.value().size());
        const auto size = fs::file_size(fs::path(TEST_ASSET_TREE) / entry.key().substr(1));
        incompressible += entry.value_size >= size ? 1 : 0;
    }
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        EXPECT_LE(ranges[i - 1].second, ranges[i].first);
    }
    // The fixture must exercise streams of stored (uncompressed) meta-blocks too.
    EXPECT_GE(incompressible, 50);
}

TEST_F(TestTree, KeysAreExactBytesWithTheLeadingSlashAdded) {
    EXPECT_EQ(weft::asset_key("index.html"), "/index.html");
    EXPECT_EQ(weft::asset_key("/index.html"), "/index.html");
    EXPECT_EQ(weft::asset_key(""), "/");

    for (const auto& entry : tables.index.entries()) {
        const std::string key(entry.key());
        const std::string relative = key.substr(1);
        EXPECT_TRUE(assets.get(weft::asset_key(relative)).has_value()) << relative;
        EXPECT_FALSE(assets.get(relative).has_value()) << relative;
        EXPECT_FALSE(assets.get(key + "/").has_value()) << key;
        std::string upper = key;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        EXPECT_FALSE(assets.get(upper).has_value()) << upper;
    }
    for (const char* miss : {"/", "/assets", "/assets/", "/index.htm", "/index.html.",
                             "//index.html", "/INDEX.HTML", "/Index.html", "index.html"}) {
        EXPECT_FALSE(assets.get(miss).has_value()) << miss;
    }
}

TEST_F(TestTree, AStreamCutShortGivesNothing) {
    // The largest stored stream, through the decoder and through a one-entry index.
    const auto entries = tables.index.entries();
    const auto largest =
        std::max_element(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.value_size < b.value_size; });
    const std::span<const std::uint8_t> stream = largest->value();
    ASSERT_TRUE(tovra::decompress_brotli_stream(stream).has_value());
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{4096},
                                  stream.size() / 2, stream.size() - 1}) {
        EXPECT_FALSE(tovra::decompress_brotli_stream(stream.first(cut)).has_value()) << cut;

        const std::array<weft::PhfDisplacement, 1> pairs{};
        const std::array<weft::PhfEntry<std::uint8_t>, 1> one{{{"/cut.js", 7, stream.data(), cut}}};
        const tovra::EmbeddedAssets cut_assets(
            tovra::EmbeddedAssetTables{weft::PhfMap<std::uint8_t>(1, pairs, one), {}, {}});
        EXPECT_FALSE(cut_assets.get("/cut.js").has_value()) << cut;
    }
}

TEST(BrotliStream, MalformedOrTrailingBytesGiveNothing) {
    const auto& tables = tovra::test_asset_tables();
    const auto* robots = tables.index.find("/robots.txt");
    ASSERT_NE(robots, nullptr);
    const auto stream = robots->value();
    std::vector<std::uint8_t> longer(stream.begin(), stream.end());
    longer.push_back(0);
    EXPECT_FALSE(tovra::decompress_brotli_stream(longer).has_value());
    // WBITS bits 1 0 0 0 1 0 0 select the reserved large-window code: not an RFC 7932 stream.
    const std::vector<std::uint8_t> reserved = {0x11, 0x00, 0x00, 0x00};
    EXPECT_FALSE(tovra::decompress_brotli_stream(reserved).has_value());
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'b', 'r', 'o', 't', 'l', 'i'};
    EXPECT_FALSE(tovra::decompress_brotli_stream(text).has_value());
}

TEST(EmptyTree, GivesAnEmptyIndexWhoseLookupsGiveNothing) {
    for (const auto* tables : {&tovra::empty_asset_tables(), &tovra::missing_asset_tables()}) {
        const tovra::EmbeddedAssets assets(*tables);
        EXPECT_TRUE(tables->index.displacements().empty());
        EXPECT_EQ(assets.size(), 0U);
        EXPECT_FALSE(assets.get("/index.html").has_value());
        EXPECT_FALSE(assets.get("/").has_value());
        int visited = 0;
        assets.for_each([&](std::string_view, std::span<const std::uint8_t>) { ++visited; });
        EXPECT_EQ(visited, 0);
        EXPECT_TRUE(assets.csp_hashes("/index.html").empty());
    }
}

TEST_F(TestTree, ScriptHashesMatchOpenssl) {
    std::multiset<std::string> expected;
    for (const auto& [key, path] : tree_files()) {
        if (path.extension() == ".js") {
            std::string b64 = run("openssl dgst -sha256 -binary '" + path.string() + "' | base64");
            while (!b64.empty() && std::isspace(static_cast<unsigned char>(b64.back()))) {
                b64.pop_back();
            }
            expected.insert("'sha256-" + b64 + "'");
        }
    }
    ASSERT_EQ(expected.size(), 88U);

    const auto hashes = tables.script_hashes;
    ASSERT_EQ(hashes.size(), 88U);
    std::multiset<std::string> actual;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        const weft::CspHash& h = hashes[i];
        EXPECT_EQ(h.kind, weft::CspHash::Kind::Script);
        EXPECT_EQ(static_cast<std::uint64_t>(h.kind), 0U);
        ASSERT_EQ(h.text.size(), 53U);
        EXPECT_TRUE(h.text.starts_with("'sha256-")) << h.text;
        EXPECT_TRUE(h.text.ends_with("='")) << h.text;
        if (i > 0) {
            EXPECT_EQ(hashes[i - 1].text.data() + 53, h.text.data());  // back to back
        }
        actual.emplace(h.text);
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(TestTree, EveryPageGetsExactlyTheScriptHashes) {
    for (const char* page : {"/index.html", "index.html", "/missing.html", "", "/sw.js"}) {
        const std::vector<weft::CspHash> hashes = assets.csp_hashes(page);
        ASSERT_EQ(hashes.size(), tables.script_hashes.size()) << page;
        for (std::size_t i = 0; i < hashes.size(); ++i) {
            EXPECT_EQ(hashes[i].kind, tables.script_hashes[i].kind);
            EXPECT_EQ(hashes[i].text.data(), tables.script_hashes[i].text.data());
            EXPECT_EQ(hashes[i].text.size(), tables.script_hashes[i].text.size());
        }
    }
    EXPECT_TRUE(tables.per_page.displacements().empty());
    EXPECT_TRUE(tables.per_page.empty());
    EXPECT_EQ(tables.per_page.hash_key(), tables.index.hash_key());
}

TEST_F(TestTree, IterationVisitsTheStoredBytesInTableOrder) {
    const auto entries = tables.index.entries();
    ASSERT_EQ(assets.size(), entries.size());
    std::size_t i = 0;
    assets.for_each([&](std::string_view path, std::span<const std::uint8_t> stored) {
        ASSERT_LT(i, entries.size());
        EXPECT_EQ(path.data(), entries[i].key_data);
        EXPECT_EQ(path, entries[i].key());
        EXPECT_EQ(stored.data(), entries[i].value_data);  // referred to, not copied
        EXPECT_EQ(stored.size(), entries[i].value_size);
        ++i;
    });
    EXPECT_EQ(i, entries.size());
    EXPECT_EQ(assets.tables().index.entries().data(), entries.data());
}

TEST_F(TestTree, ConcurrentLookupsEachGetTheirOwnBuffer) {
    const auto files = tree_files();
    std::vector<std::string> keys;
    for (const auto& [key, path] : files) {
        if (fs::file_size(path) < 200'000) {
            keys.push_back(key);
        }
    }
    std::map<std::string, std::vector<std::uint8_t>> expected;
    for (const std::string& key : keys) {
        expected[key] = read_bytes(files.at(key));
    }
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t k = t; k < keys.size() * 2; k += 3) {
                const std::string& key = keys[k % keys.size()];
                const auto got = assets.get(key);
                failures[t] += (!got || *got != expected.at(key)) ? 1 : 0;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const int f : failures) {
        EXPECT_EQ(f, 0);
    }
}

TEST(Indexer, TheSameTreeGivesByteIdenticalTables) {
    const fs::path out = fs::temp_directory_path() / ("tovra_indexer_" + std::to_string(getpid()));
    fs::create_directories(out);
    const fs::path source = out / "again.cpp";
    const fs::path blob = out / "again.bin";
    const std::string command = std::string("'") + TEST_ASSET_INDEXER + "' --dist '" +
                                TEST_ASSET_TREE + "' --source '" + source.string() + "' --blob '" +
                                blob.string() + "' --symbol tovra_test_web_assets_blob" +
                                " --function test_asset_tables >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    EXPECT_TRUE(read_bytes(blob) == read_bytes(TEST_ASSET_BLOB));
    std::string again = read_text(source);
    const std::string built = read_text(TEST_ASSET_SOURCE);
    // The only difference allowed: where each run put its blob.
    const std::string blob_path = fs::absolute(blob).string();
    const std::size_t at = again.find(blob_path);
    ASSERT_NE(at, std::string::npos);
    again.replace(at, blob_path.size(), fs::absolute(TEST_ASSET_BLOB).string());
    EXPECT_TRUE(again == built);
    fs::remove_all(out);
}

}  // namespace
