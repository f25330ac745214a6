// Behaviour the web-platform-tests data does not reach: the parts of the interface other
// code builds on (state-override parsing on a made-up URL, the raw record, the free
// functions), input that is not UTF-8, and concurrent IDNA use.

#include "weft/url/url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using weft::Url;
using weft::UrlParserState;

// Throws instead of returning, so a test that expects parsing to succeed fails loudly on input
// that does not parse.
Url parse(std::string_view text) {
    auto url = Url::parse(text);
    if (!url) throw std::runtime_error("does not parse: " + std::string(text));
    return *url;
}

// The default port is dropped and the host lowercased. A blob URL takes the origin of an http(s)
// URL inside it and is otherwise null, and file, custom and opaque-path schemes give null.
TEST(Url, OriginSerialisation) {
    const struct {
        const char* input;
        const char* origin;
    } cases[] = {
        {"https://example.com:443/x?y#z", "https://example.com"},
        {"http://EXAMPLE.com:8080/", "http://example.com:8080"},
        {"ws://[::1]:81/", "ws://[::1]:81"},
        {"blob:https://a.example/0b2d", "https://a.example"},
        {"blob:ftp://a.example/", "null"},
        {"blob:not a url", "null"},
        {"file:///etc/hosts", "null"},
        {"tovra://channels/123", "null"},
        {"mailto:someone@example.com", "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.input).origin(), c.origin) << c.input;
}

TEST(Url, HrefWithoutFragment) {
    // An empty fragment is dropped along with its #, while href keeps the bare #.
    EXPECT_EQ(parse("https://h/p?q#frag").href_without_fragment(), "https://h/p?q");
    EXPECT_EQ(parse("https://h/p#").href_without_fragment(), "https://h/p");
    EXPECT_EQ(parse("sc:x#y").href_without_fragment(), "sc:x");
    EXPECT_EQ(parse("https://h/p#").href(), "https://h/p#");
}

TEST(Url, ParseAgainstBaseString) {
    // ../ from the base /a/b/ climbs to /a/, so c replaces b. A base that does not parse makes the
    // whole parse fail.
    auto url = Url::parse("../c?d", "https://h/a/b/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), "https://h/a/c?d");
    EXPECT_FALSE(Url::parse("x", "not a base"));
}

TEST(Url, RecordFields) {
    const Url url = parse("https://u:p@h:8443/a/b?q=1#f");
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.username_view(), "u");
    EXPECT_EQ(url.password_view(), "p");
    ASSERT_TRUE(url.host_record());
    EXPECT_EQ(url.host_record()->kind, weft::HostKind::Domain);
    EXPECT_EQ(url.port_number(), 8443);
    EXPECT_EQ(url.serialized_path(), "/a/b");
    EXPECT_EQ(url.query(), "q=1");
    EXPECT_EQ(url.fragment(), "f");
    EXPECT_TRUE(url.is_special());
    EXPECT_FALSE(url.has_opaque_path());

    // The trailing ? leaves an empty query, which query() returns as an empty string, while having
    // no # leaves fragment() empty.
    const Url opaque = parse("sc:x y?");
    EXPECT_TRUE(opaque.has_opaque_path());
    EXPECT_FALSE(opaque.host_record());
    EXPECT_EQ(opaque.query(), "");
    EXPECT_FALSE(opaque.fragment());
}

// The canonicalisation a URL pattern needs: state-override parsing on a made-up URL.
TEST(Url, StateOverrideOnDummyUrl) {
    Url dummy = parse("https://dummy.invalid/");
    // In Hostname state the input is lowercased into dummy's host.
    ASSERT_TRUE(Url::parse_with_state_override("EXAMPLE.com", dummy, UrlParserState::Hostname));
    EXPECT_EQ(dummy.hostname(), "example.com");
    // A port is not part of a hostname.
    EXPECT_FALSE(Url::parse_with_state_override("example.com:80", dummy, UrlParserState::Hostname));
    EXPECT_FALSE(Url::parse_with_state_override("exa mple", dummy, UrlParserState::Hostname));

    Url ports = parse("https://dummy.invalid/");
    // The scheme is switched to http so that 80 below is the default port.
    ports.set_scheme_raw("http");
    ASSERT_TRUE(Url::parse_with_state_override("80", ports, UrlParserState::Port));
    // Being the default port, 80 clears the stored port instead of being kept.
    EXPECT_FALSE(ports.port_number());  // the default port of http
    ASSERT_TRUE(Url::parse_with_state_override("8080", ports, UrlParserState::Port));
    EXPECT_EQ(ports.port_number(), 8080);
    // 65536 is one above the largest 16-bit port.
    EXPECT_FALSE(Url::parse_with_state_override("65536", ports, UrlParserState::Port));
    // Digits up to the first other character are the port.
    ASSERT_TRUE(Url::parse_with_state_override("81x", ports, UrlParserState::Port));
    EXPECT_EQ(ports.port_number(), 81);
    EXPECT_FALSE(Url::parse_with_state_override("x", ports, UrlParserState::Port));

    Url path = parse("https://dummy.invalid/");
    path.clear_path();
    // The .. removes the "-a b" segment before it, and the existing %7e is kept as written,
    // lowercase included.
    ASSERT_TRUE(Url::parse_with_state_override("/-a b/../c/%7e", path, UrlParserState::PathStart));
    EXPECT_EQ(path.serialized_path(), "/c/%7e");

    Url opaque = parse("https://dummy.invalid/");
    opaque.set_opaque_path_raw("");
    // The control byte 0x01 is percent-encoded inside an opaque path.
    ASSERT_TRUE(Url::parse_with_state_override("a\x01z", opaque, UrlParserState::OpaquePath));
    EXPECT_EQ(opaque.serialized_path(), "a%01z");

    Url query = parse("https://dummy.invalid/");
    query.set_query_raw("");
    // On a special scheme the query also encodes the apostrophe, and # is encoded rather than
    // starting a fragment.
    ASSERT_TRUE(Url::parse_with_state_override("a b#'c", query, UrlParserState::Query));
    EXPECT_EQ(query.query(), "a%20b%23%27c");

    Url fragment = parse("https://dummy.invalid/");
    fragment.set_fragment_raw("");
    ASSERT_TRUE(Url::parse_with_state_override("a b`#", fragment, UrlParserState::Fragment));
    // Space and backtick are encoded in a fragment, but # is kept.
    EXPECT_EQ(fragment.fragment(), "a%20b%60#");

    // The protocol setter's restrictions: special and non-special schemes do not mix.
    Url scheme = parse("https://h/");
    ASSERT_TRUE(Url::parse_with_state_override("sc:", scheme, UrlParserState::SchemeStart));
    // Switching https to a non-special scheme reports success but leaves the scheme unchanged.
    EXPECT_EQ(scheme.scheme(), "https");
    ASSERT_TRUE(Url::parse_with_state_override("wss:", scheme, UrlParserState::SchemeStart));
    EXPECT_EQ(scheme.href(), "wss://h/");
    // A scheme must start with a letter, so 1x fails outright.
    EXPECT_FALSE(Url::parse_with_state_override("1x:", scheme, UrlParserState::SchemeStart));
}

TEST(Url, InvalidUtf8IsReadAsReplacementCharacters) {
    // A lone continuation byte, a truncated sequence and an overlong form each become
    // U+FFFD, which the path percent-encodes.
    EXPECT_EQ(parse("https://h/\x80").pathname(), "/%EF%BF%BD");
    EXPECT_EQ(parse("https://h/a\xE2\x82").pathname(), "/a%EF%BF%BD");
    // Two replacement characters come out, one for each byte of the overlong form.
    EXPECT_EQ(parse("https://h/\xC0\xAF").pathname(), "/%EF%BF%BD%EF%BF%BD");
    EXPECT_EQ(parse("https://h/?\xFF").search(), "?%EF%BF%BD");
    // In a domain it fails, as U+FFFD is not allowed there.
    EXPECT_FALSE(Url::parse("https://a\xFF.com/"));
    // A percent-encoded FF in the domain fails just as the raw byte does.
    EXPECT_FALSE(Url::parse("https://a%FF.com/"));
}

TEST(Url, PercentEncodeSets) {
    using weft::EncodeSet;
    using weft::percent_encode;
    const std::string sample = "a b\"#<>`'?^{}/:;=@[\\]|$%&+,!()~\x7F\xC3\xA9";
    EXPECT_EQ(percent_encode(sample, EncodeSet::C0Control),
              "a b\"#<>`'?^{}/:;=@[\\]|$%&+,!()~%7F%C3%A9");
    EXPECT_EQ(percent_encode(sample, EncodeSet::Fragment),
              "a%20b%22#%3C%3E%60'?^{}/:;=@[\\]|$%&+,!()~%7F%C3%A9");
    EXPECT_EQ(percent_encode(sample, EncodeSet::Query),
              "a%20b%22%23%3C%3E`'?^{}/:;=@[\\]|$%&+,!()~%7F%C3%A9");
    EXPECT_EQ(percent_encode(sample, EncodeSet::SpecialQuery),
              "a%20b%22%23%3C%3E`%27?^{}/:;=@[\\]|$%&+,!()~%7F%C3%A9");
    EXPECT_EQ(percent_encode(sample, EncodeSet::Path),
              "a%20b%22%23%3C%3E%60'%3F%5E%7B%7D/:;=@[\\]|$%&+,!()~%7F%C3%A9");
    EXPECT_EQ(percent_encode(sample, EncodeSet::Userinfo),
              "a%20b%22%23%3C%3E%60'%3F%5E%7B%7D%2F%3A%3B%3D%40%5B%5C%5D%7C$%&+,!()~%7F%C3%A9");
    EXPECT_EQ(
        percent_encode(sample, EncodeSet::Component),
        "a%20b%22%23%3C%3E%60'%3F%5E%7B%7D%2F%3A%3B%3D%40%5B%5C%5D%7C%24%25%26%2B%2C!()~%7F%C3%A9");
    // With the third argument true, space becomes + and the apostrophe, !, (, ) and ~ are encoded
    // as well.
    EXPECT_EQ(percent_encode(sample, EncodeSet::FormUrlencoded, true),
              "a+b%22%23%3C%3E%60%27%3F%5E%7B%7D%2F%3A%3B%3D%40%5B%5C%5D%7C%24%25%26%2B%2C%21%28%"
              "29%7E%7F%C3%A9");
    // Only a % followed by two hex digits is decoded, lowercase hex included. %2x and the lone %
    // stay as they are.
    EXPECT_EQ(weft::percent_decode("%41%2x%%7e%C3%A9"), "A%2x%~\xC3\xA9");
}

// Every byte at a place inside a sixteen-byte block and at one in the tail: the block scan
// must pick out exactly the bytes the set's table holds.
TEST(Url, PercentEncodeEveryByteInEverySet) {
    using weft::EncodeSet;
    for (auto set :
         {EncodeSet::C0Control, EncodeSet::Fragment, EncodeSet::Query, EncodeSet::SpecialQuery,
          EncodeSet::Path, EncodeSet::Userinfo, EncodeSet::Component, EncodeSet::FormUrlencoded}) {
        for (unsigned b = 0; b < 256; ++b) {
            // In the 40-byte input, offsets 5 and 20 fall in the first two 16-byte blocks and 37
            // falls in the 8-byte tail.
            for (std::size_t at : {std::size_t{5}, std::size_t{20}, std::size_t{37}}) {
                std::string input(40, 'a');
                input[at] = static_cast<char>(b);
                std::string expected(40, 'a');
                // in_encode_set is the reference: a member byte becomes % plus two uppercase hex
                // digits, and any other byte is copied as is.
                if (weft::in_encode_set(static_cast<unsigned char>(b), set)) {
                    static constexpr char kHex[] = "0123456789ABCDEF";
                    expected.replace(at, 1, std::string{'%', kHex[b >> 4], kHex[b & 0xF]});
                } else {
                    expected[at] = static_cast<char>(b);
                }
                ASSERT_EQ(weft::percent_encode(input, set), expected)
                    << "set " << static_cast<int>(set) << " byte " << b << " at " << at;
            }
        }
    }
}

TEST(Url, DomainToAsciiStrictness) {
    const std::string long_label(64, 'a');
    // A 64-byte label passes by default but fails when the second argument is true. Mixed case is
    // lowercased and a non-ASCII label gets the xn-- form.
    EXPECT_TRUE(weft::domain_to_ascii(long_label + ".com"));
    EXPECT_FALSE(weft::domain_to_ascii(long_label + ".com", true));
    EXPECT_EQ(weft::domain_to_ascii("B\xC3\xBC"
                                    "cher.DE")
                  .value(),
              "xn--bcher-kva.de");
    // < is refused in a domain.
    EXPECT_FALSE(weft::domain_to_ascii("a<b"));
}

TEST(Url, HostParserDirectly) {
    // 0x7f is hex for 127, and the final part 1 fills the remaining three bytes, giving 127.0.0.1.
    EXPECT_EQ(weft::parse_host("0x7f.1", false).value(),
              (weft::Host{weft::HostKind::Ipv4, "127.0.0.1"}));
    // The longest zero run, the four groups in the middle, is compressed rather than the leading
    // two.
    EXPECT_EQ(weft::parse_host("[0:0:1:0:0:0:0:1]", false).value().serialized, "[0:0:1::1]");
    // With the second argument true the host is opaque: percent escapes are kept, an empty host is
    // allowed as Empty, and a space is refused.
    EXPECT_EQ(weft::parse_host("a%20b", true).value(),
              (weft::Host{weft::HostKind::Opaque, "a%20b"}));
    EXPECT_EQ(weft::parse_host("", true).value().kind, weft::HostKind::Empty);
    EXPECT_FALSE(weft::parse_host("a b", true));
}

TEST(Url, IdnaFromManyThreads) {
    // The one UTS #46 processor is shared; results from many threads at once must match
    // those of one thread.
    std::vector<std::string> inputs;
    std::vector<std::string> expected;
    // The baseline is computed on one thread before any other thread starts.
    for (int i = 0; i < 200; ++i) {
        inputs.push_back(
            "https://b\xC3\xBC"
            "cher" +
            std::to_string(i) + ".\xE4\xBE\x8B/");
        expected.push_back(parse(inputs.back()).hostname());
    }
    // Pins the baseline to a known hostname, so a wrong answer shared by every thread cannot pass.
    EXPECT_EQ(expected[0], "xn--bcher0-3ya.xn--fsq");
    // One counter per thread, so no two threads write the same element.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        threads.emplace_back([t, &inputs, &expected, &mismatches] {
            // Each of the 8 threads parses all 200 inputs five times over.
            for (int round = 0; round < 5; ++round) {
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    auto url = Url::parse(inputs[i]);
                    if (!url || url->hostname() != expected[i]) ++mismatches[t];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
