#include "context/config/tovra_config.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/config/build_options.hpp"
#include "weft/core/expect.hpp"

namespace {

std::string origin() {
    return std::string(tovra::SERVICE_ORIGIN);
}

TEST(AppConfig, NamesTheProduct) {
    const weft::AppConfig config = tovra::build_app_config();
    EXPECT_EQ(config.productName, "Tovra");
    EXPECT_EQ(config.version, "1.0.5");
    EXPECT_EQ(config.identifier, "app.tovra.desktop");
}

TEST(AppConfig, HasOnlyTheMainWindowAndItDiffersFromTheDefaultsInTheListedKeys) {
    const weft::AppConfig config = tovra::build_app_config();
    ASSERT_EQ(config.windows.size(), 1U);
    const weft::WindowSettings& main = config.windows.front();

    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.title, "Tovra");
    ASSERT_EQ(main.url.kind(), weft::WindowUrl::Kind::External);
    EXPECT_EQ(main.url.url()->href(), origin() + "/channels/@me");
    EXPECT_TRUE(main.center);
    EXPECT_EQ(main.width, 1280.0);
    EXPECT_EQ(main.height, 800.0);
    EXPECT_EQ(main.minWidth, 940.0);
    EXPECT_EQ(main.minHeight, 580.0);
    EXPECT_FALSE(main.decorations);

    weft::WindowSettings expected;
    expected.title = "Tovra";
    expected.url = weft::WindowUrl::from_text(origin() + "/channels/@me");
    expected.center = true;
    expected.width = 1280;
    expected.height = 800;
    expected.minWidth = 940;
    expected.minHeight = 580;
    expected.decorations = false;
    EXPECT_EQ(main, expected);
}

TEST(AppConfig, BuildAndBundleValues) {
    const weft::AppConfig config = tovra::build_app_config();
    EXPECT_EQ(config.build.devUrl.href(), "http://localhost:49427/");
    EXPECT_EQ(config.build.devUrl.port_number(), 49427);
    EXPECT_EQ(config.build.devUrl.pathname(), "/");
    EXPECT_EQ(config.build.frontendDist, "../teskel_app/dist");

    const weft::BundleSettings& bundle = config.bundle;
    EXPECT_EQ(bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                     "icons/128x128@2x.png", "icons/icon.icns",
                                                     "icons/icon.ico"}));
    EXPECT_EQ(bundle.macosMinimumSystemVersion, "10.13");
    EXPECT_EQ(bundle.iosMinimumSystemVersion, "14.0");
    EXPECT_EQ(bundle.rpmRelease, "1");
    EXPECT_EQ(bundle.androidMinSdkVersion, 24U);
    EXPECT_EQ(bundle.dmgWindowSize, (weft::BundleSize{660, 400}));
    EXPECT_EQ(bundle.dmgAppPosition, (weft::BundlePosition{180, 170}));
    EXPECT_EQ(bundle.dmgApplicationFolderPosition, (weft::BundlePosition{480, 170}));
}

TEST(AppConfig, EveryListedIconFileExists) {
    const weft::AppConfig config = tovra::build_app_config();
    for (const std::string& icon : config.bundle.icon) {
        const std::filesystem::path file = std::filesystem::path(TOVRA_SOURCE_DIR) / icon;
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        EXPECT_GT(std::filesystem::file_size(file), 0U) << file;
    }
}

TEST(PluginSettings, HoldsTheDeepLinkAndUpdaterSections) {
    const weft::AppConfig config = tovra::build_app_config();
    ASSERT_EQ(config.plugins.size(), 2U);
    ASSERT_TRUE(config.plugins.contains("deep-link"));
    ASSERT_TRUE(config.plugins.contains("updater"));

    EXPECT_EQ(config.plugins.at("deep-link").dump(), R"({"desktop":{"schemes":["tovra"]}})");

    const nlohmann::json* updater = &config.plugins.at("updater");
    ASSERT_TRUE(updater->is_object());
    std::vector<std::string> keys;
    for (const auto& [key, value] : updater->items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"dialog", "endpoints", "pubkey", "timeout"}));
    EXPECT_EQ(updater->at("dialog"), false);
    EXPECT_TRUE(updater->at("timeout").is_number_unsigned());
    EXPECT_EQ(updater->at("timeout"), 30000);

    const nlohmann::json& endpoints = updater->at("endpoints");
    ASSERT_TRUE(endpoints.is_array());
    ASSERT_EQ(endpoints.size(), 1U);
    const std::string endpoint = endpoints[0].get<std::string>();
    EXPECT_EQ(endpoint, origin() + "/desktop/updates/{{target}}/{{arch}}/{{current_version}}");
    // The updater parses the template as a URL before filling it.
    auto parsed = weft::Url::parse(endpoint);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(parsed->pathname(),
              "/desktop/updates/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D");

    EXPECT_EQ(updater->at("pubkey"), std::string(tovra::UPDATER_PUBKEY));
}

std::vector<unsigned char> from_base64(std::string_view text) {
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return {};
    }
    bytes.resize(length);
    return bytes;
}

TEST(PluginSettings, UpdaterKeyIsBase64OfAMinisignPublicKeyFile) {
    const std::string pubkey = tovra::build_app_config().plugins.at("updater").at("pubkey");
    ASSERT_EQ(pubkey.size(), 152U);
    const std::vector<unsigned char> decoded = from_base64(pubkey);
    ASSERT_FALSE(decoded.empty()) << "not Base64";
    const std::string file(decoded.begin(), decoded.end());

    // An untrusted comment line, then the key: Base64 of "Ed", an 8-byte key id and the
    // 32-byte Ed25519 public key.
    const std::size_t newline = file.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_TRUE(file.starts_with("untrusted comment: ")) << file;
    std::string key_line = file.substr(newline + 1);
    if (key_line.ends_with('\n')) {
        key_line.pop_back();
    }
    const std::vector<unsigned char> key = from_base64(key_line);
    ASSERT_EQ(key.size(), 42U) << key_line;
    EXPECT_EQ(key[0], 'E');
    EXPECT_EQ(key[1], 'd');

#ifdef TOVRA_RELEASE_KEY_FILE
    std::ifstream in(TOVRA_RELEASE_KEY_FILE, std::ios::binary);
    std::string release_file(4096, '\0');
    in.read(release_file.data(), static_cast<std::streamsize>(release_file.size()));
    release_file.resize(static_cast<std::size_t>(in.gcount()));
    EXPECT_EQ(file, release_file);
#endif
}

TEST(FixedValues, AFailedParseAbortsWithTheCallersWordsAndTheError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(weft::expect_ok(weft::Result<int>(weft::fail("no digits")), "the version text"),
                 "^the version text: no digits\n$");
    EXPECT_EQ(weft::expect_ok(weft::Result<int>(7), "unused"), 7);
}

}  // namespace
