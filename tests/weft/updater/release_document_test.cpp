/*
 * Tests parsing of an update server's release document. parse_release_document turns JSON text
 * into a version, optional notes and pub_date, and a raw copy of the JSON. A download entry is
 * then chosen by platform(), which takes candidate keys in order of preference. The cases cover
 * accepted shapes and the precedence of a platforms map over top-level url and signature. They
 * also cover each refusal with the fragment its error must contain, a nesting limit, null read as
 * absent, and the RFC 3339 date-time check that pub_date must pass.
 */
#include "weft/plugins/updater/release_document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "weft/plugins/updater/rfc3339.hpp"

namespace weft::plugins {
namespace {

// Keys in order of preference: the app-specific entry first, then the plain platform key.
const std::vector<std::string> kKeys = {"linux-x86_64-app", "linux-x86_64"};

TEST(ReleaseDocument, ReadsTheKnownKeysAndIgnoresTheRest) {
    // The version loses its leading lowercase v characters, here two, while "V1.0.6" is refused
    // below. Unknown keys such as extra and platforms2 survive only in raw.
    auto document = parse_release_document(R"({
        "version": "vv1.0.6-rc.1+b.2", "notes": "Fixes", "pub_date": "2026-01-02T03:04:05Z",
        "url": "https://dl/x", "signature": "c2ln", "extra": {"url": 1}, "platforms2": []})");
    ASSERT_TRUE(document) << document.error().message();
    EXPECT_EQ(document->version.to_string(), "1.0.6-rc.1+b.2");
    EXPECT_EQ(document->notes, "Fixes");
    EXPECT_EQ(document->pub_date, "2026-01-02T03:04:05Z");
    // With no platforms map, the top-level url and signature serve as the entry for any key list.
    auto platform = document->platform(kKeys);
    ASSERT_TRUE(platform);
    EXPECT_EQ(platform->url.href(), "https://dl/x");
    EXPECT_EQ(platform->signature, "c2ln");
    EXPECT_EQ(document->raw.at("extra").at("url"), 1);
}

TEST(ReleaseDocument, PlatformsTakePrecedenceOverTopLevelAndTheAppEntryWins) {
    // name stands in for version here. The top-level url of 5 is not checked, because a platforms
    // map is present.
    auto document = parse_release_document(R"({"name": "1.0.6",
        "url": 5, "platforms": {
          "linux-x86_64": {"url": "https://dl/plain", "signature": "p"},
          "linux-x86_64-app": {"url": "https://dl/app", "signature": "a"},
          "darwin-aarch64": {"url": "https://dl/mac", "signature": "m"}}})");
    ASSERT_TRUE(document) << document.error().message();
    EXPECT_EQ(document->version.to_string(), "1.0.6");
    // Both keys exist, and the first one in the list wins.
    EXPECT_EQ(document->platform(kKeys)->url.href(), "https://dl/app");
    const std::vector<std::string> plain = {"linux-x86_64"};
    EXPECT_EQ(document->platform(plain)->signature, "p");
    const std::vector<std::string> none = {"windows-x86_64"};
    // No candidate key matches, so platform returns an empty result.
    EXPECT_FALSE(document->platform(none));
}

TEST(ReleaseDocument, RefusesWhatBreaksTheRules) {
    struct Case {
        std::string body;
        std::string error_part;
    };
    // Every body must be refused, with error_part inside the message. A duplicate key counts as
    // twice even inside one platform entry, and version together with name counts as twice as
    // well. A byte that cannot occur in UTF-8 makes the whole text invalid JSON.
    const std::vector<Case> cases = {
        {"", "not valid JSON"},
        {"{", "not valid JSON"},
        {R"(["1.0.6"])", "JSON object"},
        {R"({"url": "https://dl/x", "signature": "s"})", "no `version`"},
        {R"({"version": 106, "url": "https://dl/x", "signature": "s"})", "must be a string"},
        {R"({"version": "1.0", "url": "https://dl/x", "signature": "s"})", "semantic version"},
        {R"({"version": " 1.0.6", "url": "https://dl/x", "signature": "s"})", "semantic version"},
        {R"({"version": "V1.0.6", "url": "https://dl/x", "signature": "s"})", "semantic version"},
        {R"({"version": "1.0.6"})", "no `url`"},
        {R"({"version": "1.0.6", "signature": "s"})", "no `url`"},
        {R"({"version": "1.0.6", "url": "https://dl/x"})", "no `signature`"},
        {R"({"version": "1.0.6", "url": "not a url", "signature": "s"})", "not a URL"},
        {R"({"version": "1.0.6", "url": "https://dl/x", "signature": 1})", "must be a string"},
        {R"({"version": "1.0.6", "url": "https://dl/x", "signature": "s", "notes": []})",
         "`notes` must be a string"},
        {R"({"version": "1.0.6", "url": "https://dl/x", "signature": "s",
             "pub_date": "2026-01-02"})",
         "RFC 3339"},
        {R"({"version": "1.0.6", "platforms": []})", "`platforms` must be an object"},
        {R"({"version": "1.0.6", "platforms": {"linux-x86_64": "https://dl/x"}})",
         "must be an object"},
        // Every entry must be whole, even one this system would not use.
        {R"({"version": "1.0.6", "platforms": {"linux-x86_64": {"url": "https://dl/x",
             "signature": "s"}, "other": {"url": "https://dl/y"}}})",
         "platform `other` has no `signature`"},
        {R"({"version": "1.0.6", "version": "1.0.7", "url": "https://dl/x", "signature": "s"})",
         "twice"},
        {R"({"version": "1.0.6", "name": "1.0.7", "url": "https://dl/x", "signature": "s"})",
         "twice"},
        {R"({"version": "1.0.6", "platforms": {"k": {"url": "https://dl/x", "signature": "s",
             "url": "https://evil/"}}})",
         "twice"},
        {"{\"version\": \"1.0.6\", \"url\": \"https://dl/x\", \"signature\": \"\xff\"}",
         "not valid JSON"},
    };
    for (const auto& c : cases) {
        auto document = parse_release_document(c.body);
        ASSERT_FALSE(document) << c.body;
        EXPECT_NE(document.error().message().find(c.error_part), std::string::npos)
            << c.body << " -> " << document.error().message();
    }
}

// Copying or printing a value recurses once per level: a server's deeply nested document must
// be refused before it is parsed, not crash the program when the page asks for the update.
TEST(ReleaseDocument, RefusesADocumentNestedTooDeep) {
    // 100000 nested arrays, far past the 64-level limit that the message names.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    auto refused = parse_release_document(
        R"({"version": "9.0.0", "url": "https://dl/x", "signature": "s", "x": )" + deep + "}");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("nests more than 64"), std::string::npos);

    // Brackets inside strings are text; real documents with nested extras still read.
    auto read = parse_release_document(
        R"({"version": "1.0.6", "url": "https://dl/x", "signature": "s",
            "notes": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
            "extra": {"a": [{"b": [[1, 2], {"c": "\"]"}]}]}})");
    // The brackets in notes are string text and add no depth; extra nests six levels counting the
    // outer object, which is under the limit.
    ASSERT_TRUE(read) << read.error().message();
}

TEST(ReleaseDocument, NullCountsAsAbsent) {
    // null for notes, pub_date and platforms reads as if the key were missing. With platforms
    // null, every_platform stays set and the top-level entry is used.
    auto document = parse_release_document(
        R"({"version": "1.0.6", "notes": null, "pub_date": null, "platforms": null,
            "url": "https://dl/x", "signature": "s"})");
    ASSERT_TRUE(document) << document.error().message();
    EXPECT_FALSE(document->notes);
    EXPECT_TRUE(document->every_platform);
}

TEST(Rfc3339, AcceptsDateTimesOfTheCalendar) {
    // Lowercase t and z separators, a leap second of 60 with a fraction, and offsets of -00:00 and
    // +14:00 all pass.
    for (const char* good :
         {"2026-01-02T03:04:05Z", "2026-01-02t03:04:05z", "2024-02-29T23:59:60.123456+14:00",
          "2000-02-29T00:00:00-00:00", "1999-12-31T23:59:59.9+05:30"}) {
        EXPECT_TRUE(is_rfc3339_date_time(good)) << good;
    }
    // Refused cases include a missing or space separator and out-of-range months, hours, minutes
    // and seconds. Also refused are February 29 in 2023 and in 1900 (divisible by 100 but not by
    // 400), April 31, and an empty fraction. The rest are an offset without a colon or beyond 23
    // hours, short year or month fields, and any trailing text.
    for (const char* bad :
         {"", "2026-01-02", "2026-01-02T03:04:05", "2026-01-02 03:04:05Z", "2026-13-02T03:04:05Z",
          "2026-00-02T03:04:05Z", "2023-02-29T03:04:05Z", "1900-02-29T00:00:00Z",
          "2026-04-31T03:04:05Z", "2026-01-02T24:00:00Z", "2026-01-02T03:60:05Z",
          "2026-01-02T03:04:61Z", "2026-01-02T03:04:05.Z", "2026-01-02T03:04:05+0100",
          "2026-01-02T03:04:05+24:00", "2026-01-02T03:04:05Zjunk", "26-01-02T03:04:05Z",
          "2026-1-02T03:04:05Z", "2026-01-02T03:04:05+01:00 "}) {
        EXPECT_FALSE(is_rfc3339_date_time(bad)) << bad;
    }
}

}  // namespace
}  // namespace weft::plugins
