#include "weft/plugins/updater/request_url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "weft/core/build_target.hpp"
#include "weft/plugins/updater/bundle_type.hpp"

namespace weft::plugins {
namespace {

SemVer version(std::string_view text) {
    auto parsed = SemVer::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(SemVer{});
}

TEST(RequestUrl, FillsThePlaceholdersOfTheEndpointTemplate) {
    struct Case {
        std::string endpoint;
        std::string version;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"https://tovra.app/desktop/updates/{{target}}/{{arch}}/{{current_version}}", "1.0.5",
         "https://tovra.app/desktop/updates/linux/x86_64/1.0.5"},
        // "+" of build metadata is encoded; "-" of a pre-release is not.
        {"https://h/{{current_version}}", "1.0.5-rc.1+build.7", "https://h/1.0.5-rc.1%2Bbuild.7"},
        {"https://h/u?v={{current_version}}&b={{bundle_type}}#{{arch}}", "2.0.0",
         "https://h/u?v=2.0.0&b=app#x86_64"},
        // The same placeholder any number of times; text around it untouched.
        {"https://h/{{arch}}-{{arch}}/x{{target}}y", "1.0.0", "https://h/x86_64-x86_64/xlinuxy"},
        // The host is not percent-encoded by the parser, so the plain form is replaced there.
        {"https://{{target}}.example/", "1.0.0", "https://linux.example/"},
        {"https://h/static", "1.0.0", "https://h/static"},
    };
    for (const auto& c : cases) {
        auto endpoint = Url::parse(c.endpoint);
        ASSERT_TRUE(endpoint) << c.endpoint;
        auto url = make_request_url(*endpoint, {version(c.version), "linux", "x86_64", "app"});
        ASSERT_TRUE(url) << c.endpoint << ": " << url.error().message();
        EXPECT_EQ(url->href(), c.expected) << c.endpoint;
    }
}

TEST(RequestUrl, EncodesControlsPlusAndNonAsciiOfTheVersion) {
    EXPECT_EQ(encode_version_for_url("1.0.5+a"), "1.0.5%2Ba");
    EXPECT_EQ(encode_version_for_url(std::string("a\x01\x1f\x7f", 4)), "a%01%1F%7F");
    EXPECT_EQ(encode_version_for_url("\xc3\xa9"), "%C3%A9");
    EXPECT_EQ(encode_version_for_url("1.0.0-x.Y-z"), "1.0.0-x.Y-z");
}

TEST(RequestUrl, FailsWhenTheFilledTextIsNoURL) {
    // A value that breaks the host makes the second parse fail.
    auto endpoint = Url::parse("https://{{arch}}/");
    ASSERT_TRUE(endpoint);
    auto url = make_request_url(*endpoint, {version("1.0.0"), "linux", "bad host", "app"});
    EXPECT_FALSE(url);
}

TEST(BuildTarget, NamesThisSystem) {
    EXPECT_EQ(weft::kUpdateTarget, "linux");
    EXPECT_EQ(weft::kTargetArch, "x86_64");
}

TEST(BundleType, ReadsThePatchableMarker) {
    const auto marker = [](std::string kind) {
        std::string bytes(kBundleTypeMarker);
        kind.resize(kBundleTypeSlot, '\0');
        return bytes + kind;
    };
    const auto kind_of = [](const std::string& bytes) {
        return std::string(bundle_type_from_marker(bytes));
    };
    EXPECT_EQ(kind_of(marker("app")), "app");
    EXPECT_EQ(kind_of(marker("deb")), "deb");
    EXPECT_EQ(kind_of(marker("appimage")), "appimage");
    EXPECT_EQ(kind_of(marker("rpm")), "rpm");
    // Anything a packaging step did not mean falls back to the unpatched kind.
    EXPECT_EQ(kind_of(marker("debx")), "app");
    EXPECT_EQ(kind_of(marker("")), "app");
    EXPECT_EQ(kind_of(std::string(kBundleTypeSlot + kBundleTypeMarker.size(), 'x')), "app");
    EXPECT_EQ(kind_of("short"), "app");
    // A slot filled to the brim has no NUL to stop at.
    EXPECT_EQ(kind_of(marker(std::string(kBundleTypeSlot, 'd'))), "app");
    // This build has not been packaged.
    EXPECT_EQ(bundle_type(), "app");
}

}  // namespace
}  // namespace weft::plugins
