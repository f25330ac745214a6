/*
 * Checks read_updater_settings on the program's updater section. Recognised keys are read and
 * unknown ones ignored, http endpoints need dangerousInsecureTransportProtocol, only the http and
 * https schemes pass, and known keys of the wrong type fail. The read helper parses JSON text
 * first, so every input here must be valid JSON. A null section and an empty object both yield
 * settings.
 */
#include "weft/plugins/updater/updater_settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace weft::plugins {
namespace {

Result<UpdaterSettings> read(const char* text) {
    const auto json = nlohmann::json::parse(text);
    return read_updater_settings(&json);
}

TEST(UpdaterSettings, ReadsTheProgramsSectionAndIgnoresUnknownKeys) {
    auto settings = read(R"({"dialog": false, "endpoints":
        ["https://tovra.app/desktop/updates/{{target}}/{{arch}}/{{current_version}}"],
        "pubkey": "UldR", "timeout": 30000, "anything": {"deep": [1]}})");
    ASSERT_TRUE(settings) << settings.error().message();
    EXPECT_EQ(settings->pubkey, "UldR");
    ASSERT_EQ(settings->endpoints.size(), 1U);
    // The placeholders stay for each check to fill.
    EXPECT_NE(settings->endpoints[0].href().find("%7B%7Btarget%7D%7D"), std::string::npos);
    EXPECT_FALSE(settings->insecure_transport);
    EXPECT_FALSE(settings->accept_invalid_certs);
    EXPECT_FALSE(settings->accept_invalid_hostnames);
    // Every flag defaults to false when its key is absent.
    EXPECT_FALSE(settings->windows);
}

TEST(UpdaterSettings, HttpEndpointsNeedTheInsecureKey) {
    EXPECT_FALSE(read(R"({"endpoints": ["http://127.0.0.1:1/u"]})"));
    // One http endpoint among https ones fails the whole section, and an explicit false acts the
    // same as leaving the key out.
    EXPECT_FALSE(read(R"({"endpoints": ["https://a/u", "http://127.0.0.1:1/u"],
                          "dangerousInsecureTransportProtocol": false})"));
    auto insecure = read(R"({"endpoints": ["http://127.0.0.1:1/u"],
                             "dangerousInsecureTransportProtocol": true,
                             "dangerousAcceptInvalidCerts": true,
                             "dangerousAcceptInvalidHostnames": true,
                             "windows": {"installMode": "passive"}})");
    ASSERT_TRUE(insecure) << insecure.error().message();
    EXPECT_TRUE(insecure->insecure_transport);
    EXPECT_TRUE(insecure->accept_invalid_certs);
    EXPECT_TRUE(insecure->accept_invalid_hostnames);
    // A windows object, whatever it contains, sets windows.
    EXPECT_TRUE(insecure->windows);
    // Even then, only the two web schemes.
    EXPECT_FALSE(
        read(R"({"endpoints": ["ftp://a/u"], "dangerousInsecureTransportProtocol": true})"));
    EXPECT_FALSE(read(R"({"endpoints": ["file:///etc/passwd"],
                          "dangerousInsecureTransportProtocol": true})"));
}

TEST(UpdaterSettings, KnownKeysOfTheWrongTypeFail) {
    for (const char* bad : {R"([])", R"({"pubkey": 1})", R"({"endpoints": "https://a/"})",
                            R"({"endpoints": [1]})", R"({"endpoints": ["not a url"]})",
                            R"({"windows": []})", R"({"dangerousAcceptInvalidCerts": "yes"})"}) {
        EXPECT_FALSE(read(bad)) << bad;
    }
    // No section at all is accepted, and so is an empty one.
    EXPECT_TRUE(read_updater_settings(nullptr));
    EXPECT_TRUE(read("{}"));
}

}  // namespace
}  // namespace weft::plugins
