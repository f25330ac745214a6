#include "weft/bridge/page_message_codec.hpp"

#include <gtest/gtest.h>

#include <string>

namespace weft {
namespace {

constexpr std::string_view kKey = "0123456789abcdefghij";

TEST(PageMessageCodec, SplitsArgumentsFromTheCommandAtTheFirstLineFeed) {
    struct Case {
        std::string raw;
        std::string command;
        std::string args;
    };
    const Case cases[] = {
        {std::string(kKey) + "{}\nget_desktop_info", "get_desktop_info", "{}"},
        {std::string(kKey) + "{\"url\":\"a\\nb\"}\nopen_external", "open_external",
         "{\"url\":\"a\\nb\"}"},
        // The command is everything after the separator, line feeds and all: it is matched
        // exactly later and found or not.
        {std::string(kKey) + "{}\nplugin:event|listen\nmore", "plugin:event|listen\nmore", "{}"},
        {std::string(kKey) + "{}\n", "", "{}"},
        {std::string(kKey) + "\nx", "x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const auto decoded = decode_page_message(c.raw, kKey);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->command, c.command);
        EXPECT_EQ(decoded->args_json, c.args);
    }
}

TEST(PageMessageCodec, DropsMessagesWithoutTheKey) {
    const std::string wrong_last = std::string(kKey.substr(0, 19)) + "J{}\nget_desktop_info";
    const std::string cases[] = {
        "",
        "{}\nget_desktop_info",
        std::string(kKey),         // the key and nothing after it
        std::string(kKey) + "{}",  // no separator
        wrong_last,                // one character off
        std::string(kKey.substr(0, 10)) + "\nx",
        "ABCDEFGHIJKLMNOPQRST{}\nget_desktop_info",
    };
    for (const auto& raw : cases) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(decode_page_message(raw, kKey));
    }
    // Without a key of its own the bridge accepts nothing at all.
    EXPECT_FALSE(decode_page_message("{}\nx", ""));
}

TEST(PageMessageCodec, RepliesCarryTheOutcomeInTheirFirstCharacter) {
    EXPECT_EQ(encode_page_reply(true, "null"), "onull");
    EXPECT_EQ(encode_page_reply(true, "{\"a\":1}"), "o{\"a\":1}");
    EXPECT_EQ(encode_page_reply(false, "\"Command x not found\""), "e\"Command x not found\"");
}

}  // namespace
}  // namespace weft
