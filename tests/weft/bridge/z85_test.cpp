#include "weft/bridge/z85.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "weft/bridge/ipc_key.hpp"

namespace weft {
namespace {

// The test vector of ZeroMQ RFC 32.
const std::vector<std::uint8_t> kHelloWorld{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};

TEST(Z85, EncodesAndDecodesTheRfcVector) {
    EXPECT_EQ(z85_encode(kHelloWorld), "HelloWorld");
    EXPECT_EQ(z85_decode("HelloWorld"), kHelloWorld);
}

TEST(Z85, RoundTripsTheExtremesOfAFrame) {
    const std::vector<std::uint8_t> bytes{0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto text = z85_encode(bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "00000%nSc0");
    EXPECT_EQ(z85_decode(*text), bytes);
}

TEST(Z85, RefusesWhatIsNotZ85) {
    EXPECT_FALSE(z85_encode(std::vector<std::uint8_t>{1, 2, 3}));
    // A length that is not whole frames, characters outside the alphabet, a frame above
    // 2^32 - 1.
    for (const char* text : {"HelloWorl", "Hello Worl", "Hell\"", "Hell\\", "%%%%%"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(z85_decode(text));
    }
    EXPECT_EQ(z85_decode(""), std::vector<std::uint8_t>{});
}

TEST(IpcKey, IsTwentyZ85CharactersOfSixteenFreshBytes) {
    std::set<std::string> seen;
    for (int i = 0; i < 16; ++i) {
        const auto key = make_ipc_key();
        ASSERT_TRUE(key);
        EXPECT_EQ(key->size(), 20U);
        const auto bytes = z85_decode(*key);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), 16U);
        // The bridge places the key in a string literal as it is.
        EXPECT_EQ(key->find_first_of("\"'\\\n"), std::string::npos);
        seen.insert(*key);
    }
    EXPECT_EQ(seen.size(), 16U);
}

}  // namespace
}  // namespace weft
