/*
 * Tests the helpers that name the single-instance socket and that carry a second launch's working
 * directory and arguments. The message is the directory, two zero bytes, then the arguments joined
 * by one zero byte. Decoding splits at the first pair of zero bytes and refuses some byte strings
 * outright.
 */
#include "weft/plugins/single_instance/second_instance_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace weft::plugins {
namespace {

using namespace std::string_literals;

TEST(SecondInstanceMessage, SocketPathReplacesDotsAndDashes) {
    EXPECT_EQ(single_instance_socket_path("a.b-c"), "/tmp/a_b_c_si.sock");
    EXPECT_EQ(single_instance_socket_path("app.tovra.desktop"), "/tmp/app_tovra_desktop_si.sock");
}

TEST(SecondInstanceMessage, EncodesDirectoryThenArgumentsAndDecodesBack) {
    const std::string bytes = encode_second_instance_message("/a", {"/b/p", "-x"});
    // Size 11 is 2 bytes of /a, 2 separator bytes, 4 of /b/p, 1 between the arguments and 2 of -x,
    // with nothing after the last argument.
    EXPECT_EQ(bytes, "/a\0\0/b/p\0-x"s);
    EXPECT_EQ(bytes.size(), 11U);
    const auto decoded = decode_second_instance_message(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->cwd, "/a");
    EXPECT_EQ(decoded->args, (std::vector<std::string>{"/b/p", "-x"}));

    // An unreadable directory is sent empty; empty arguments survive the trip.
    const auto empty_dir =
        decode_second_instance_message(encode_second_instance_message("", {"/p", "", "tovra://x"}));
    ASSERT_TRUE(empty_dir);
    EXPECT_EQ(empty_dir->cwd, "");
    EXPECT_EQ(empty_dir->args, (std::vector<std::string>{"/p", "", "tovra://x"}));
}

TEST(SecondInstanceMessage, DecodingEdgeCases) {
    struct Case {
        std::string bytes;
        std::string cwd;
        std::vector<std::string> args;
    };
    // Input without the pair of zero bytes still decodes, to an empty directory and no arguments.
    // A message ending at the separator yields one empty argument.
    const std::vector<Case> cases = {
        {"", "", {}},
        {"no separator\0at all"s, "", {}},
        {"/d\0\0"s, "/d", {""}},
        // The first pair of zero bytes separates; later ones are empty arguments.
        {"/d\0\0a\0\0b"s, "/d", {"a", "", "b"}},
        {"/d\xc3\xa9\0\0\xe2\x80\x93"s, "/d\xc3\xa9", {"\xe2\x80\x93"}},
    };
    for (const auto& c : cases) {
        const auto decoded = decode_second_instance_message(c.bytes);
        ASSERT_TRUE(decoded) << c.bytes;
        EXPECT_EQ(decoded->cwd, c.cwd) << c.bytes;
        EXPECT_EQ(decoded->args, c.args) << c.bytes;
    }
    // Each of these is refused as a whole, whether the offending bytes sit in the directory or in
    // the arguments.
    for (const std::string& bad : {"/d\0\0\xff"s, "\xc3"s, "\xc0\xaf\0\0x"s, "\xed\xa0\x80"s,
                                   "\xf4\x90\x80\x80"s, "\xe2\x80"s}) {
        EXPECT_FALSE(decode_second_instance_message(bad));
    }
}

}  // namespace
}  // namespace weft::plugins
