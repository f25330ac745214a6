// The host parser and serialisers of the URL Standard.

#include "weft/url/host.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "weft/core/hex.hpp"
#include "weft/core/utf8.hpp"
#include "weft/url/percent_encode.hpp"
#include "weft/url/url_internal.hpp"

namespace weft {
namespace {

using Ipv6Address = std::array<std::uint16_t, 8>;

// The IPv4 number parser. Values that do not fit 64 bits are reported as too big rather
// than failing, because any value above 2^32 fails later anyway.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) noexcept {
    // "If input is the empty string, then return failure."
    if (input.empty()) return std::nullopt;
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        // "If input contains at least two code points and the first two code points are
        // either "0X" or "0x", then: ... Remove the first two code points ... Set R to 16."
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        // "Otherwise, if input contains at least two code points and the first code point is
        // U+0030 (0), then: ... Remove the first code point ... Set R to 8."
        input.remove_prefix(1);
        radix = 8;
    }
    // "If input is the empty string, then return (0, true)."
    if (input.empty()) return 0;
    std::uint64_t value = 0;
    constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;
    for (char c : input) {
        const int digit = hex_digit_value(c);
        // "If input contains a code point that is not a radix-R digit, then return failure."
        if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
        if (value < kSaturated) value = value * radix + static_cast<unsigned>(digit);
    }
    return value;
}

// "The ends in a number checker"
bool ends_in_a_number(std::string_view input) noexcept {
    // "If the last item in parts is the empty string, then remove the last item from parts."
    if (input.ends_with('.')) input.remove_suffix(1);
    // A number, in any of the forms, ends in a hex digit or in the "x" of a bare "0x".
    if (input.empty()) return false;
    const char final = input.back();
    if (hex_digit_value(final) < 0 && final != 'x' && final != 'X') return false;
    const auto dot = input.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
    // "If last is not the empty string and contains only ASCII digits, then return true."
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos)
        return true;
    // "If parsing last as an IPv4 number does not return failure, then return true."
    return parse_ipv4_number(last).has_value();
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    out.reserve(15);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(std::to_string((address >> shift) & 0xFF));
        if (shift != 0) out.push_back('.');
    }
    return out;
}

// "The IPv4 parser"
Result<std::uint32_t> parse_ipv4(std::string_view input) {
    // "Let parts be the result of strictly splitting input on U+002E (.). If the last item in
    // parts is the empty string, then: If parts's size is greater than 1, then remove the
    // last item from parts."
    std::array<std::uint64_t, 4> numbers{};
    std::size_t count = 0;
    if (input.ends_with('.') && input.size() > 1) input.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        const auto dot = input.find('.', start);
        const std::string_view part = input.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // "If parts's size is greater than 4, ... return failure."
        if (count == 4) return fail("IPv4 address with too many parts");
        // "Let result be the result of parsing part. If result is failure, ... return
        // failure."
        const auto number = parse_ipv4_number(part);
        if (!number) return fail("non-numeric IPv4 part");
        numbers[count++] = *number;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // "If any but the last item in numbers is greater than 255, then return failure."
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) return fail("IPv4 part out of range");
    }
    // "If the last item in numbers is greater than or equal to 256^(5 − numbers's size),
    // then return failure."
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
    if (numbers[count - 1] >= limit) return fail("IPv4 address out of range");
    // "Let ipv4 be the last item in numbers. ... For each n of numbers: Increment ipv4 by
    // n × 256^(3 − counter)."
    std::uint64_t ipv4 = numbers[count - 1];
    for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(ipv4);
}

// "The IPv6 parser"
Result<Ipv6Address> parse_ipv6(std::string_view input) {
    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    const auto at = [&input](std::size_t i) -> int {
        return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
    };
    // "If c is U+003A (:), then: If remaining does not start with U+003A (:), ... return
    // failure. Increase pointer by 2. Increase pieceIndex by 1 and then set compress to
    // pieceIndex."
    if (at(pointer) == ':') {
        if (at(pointer + 1) != ':') return fail("invalid IPv6 compression");
        pointer += 2;
        ++piece_index;
        compress = piece_index;
    }
    // "While c is not the EOF code point:"
    while (at(pointer) != -1) {
        // "If pieceIndex is 8, ... return failure."
        if (piece_index == 8) return fail("IPv6 address with too many pieces");
        // "If c is U+003A (:), then: If compress is non-null, ... return failure. Increase
        // pointer and pieceIndex by 1, set compress to pieceIndex, and then continue."
        if (at(pointer) == ':') {
            if (compress) return fail("IPv6 address with two compressions");
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        // "Let value and length be 0. While length is less than 4 and c is an ASCII hex
        // digit, ..."
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && hex_digit_value(static_cast<char>(at(pointer))) >= 0 &&
               at(pointer) != -1) {
            value = value * 0x10 +
                    static_cast<unsigned>(hex_digit_value(static_cast<char>(at(pointer))));
            ++pointer;
            ++length;
        }
        if (at(pointer) == '.') {
            // "If c is U+002E (.), then: If length is 0, ... return failure. Decrease pointer
            // by length. If pieceIndex is greater than 6, ... return failure."
            if (length == 0) return fail("invalid IPv4 in IPv6");
            pointer -= length;
            if (piece_index > 6) return fail("IPv4 in IPv6 with too many pieces");
            std::size_t numbers_seen = 0;
            while (at(pointer) != -1) {
                std::optional<unsigned> ipv4_piece;
                // "If numbersSeen is greater than 0, then: If c is a U+002E (.) and
                // numbersSeen is less than 4, then increase pointer by 1. Otherwise, ...
                // return failure."
                if (numbers_seen > 0) {
                    if (at(pointer) == '.' && numbers_seen < 4) {
                        ++pointer;
                    } else {
                        return fail("invalid IPv4 in IPv6");
                    }
                }
                // "If c is not an ASCII digit, ... return failure."
                const auto is_digit = [](int c) { return c >= '0' && c <= '9'; };
                if (!is_digit(at(pointer))) return fail("invalid IPv4 in IPv6");
                while (is_digit(at(pointer))) {
                    const auto number = static_cast<unsigned>(at(pointer) - '0');
                    // "If ipv4Piece is null, then set ipv4Piece to number. Otherwise, if
                    // ipv4Piece is 0, ... return failure. Otherwise, set ipv4Piece to
                    // ipv4Piece × 10 + number."
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return fail("invalid IPv4 in IPv6");
                    } else {
                        *ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    // "If ipv4Piece is greater than 255, ... return failure."
                    if (*ipv4_piece > 255) return fail("IPv4 in IPv6 out of range");
                    ++pointer;
                }
                // "Set address[pieceIndex] to address[pieceIndex] × 0x100 + ipv4Piece."
                address[piece_index] =
                    static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                // "Increase numbersSeen by 1. If numbersSeen is 2 or 4, then increase
                // pieceIndex by 1."
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            // "If numbersSeen is not 4, ... return failure. Break."
            if (numbers_seen != 4) return fail("IPv4 in IPv6 with too few parts");
            break;
        }
        if (at(pointer) == ':') {
            // "Otherwise, if c is U+003A (:): Increase pointer by 1. If c is the EOF code
            // point, ... return failure."
            ++pointer;
            if (at(pointer) == -1) return fail("invalid IPv6 address");
        } else if (at(pointer) != -1) {
            // "Otherwise, if c is not the EOF code point, ... return failure."
            return fail("invalid IPv6 address");
        }
        // "Set address[pieceIndex] to value. Increase pieceIndex by 1."
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        // "Let swaps be pieceIndex − compress. Set pieceIndex to 7. While pieceIndex is not 0
        // and swaps is greater than 0, swap address[pieceIndex] with address[compress +
        // swaps − 1], and then decrease both pieceIndex and swaps by 1."
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        // "Otherwise, if compress is null and pieceIndex is not 8, ... return failure."
        return fail("IPv6 address with too few pieces");
    }
    return address;
}

// "The IPv6 serializer", with the brackets of the host serializer.
std::string serialize_ipv6(const Ipv6Address& address) {
    // "find the IPv6 address compressed piece index": the first longest run of at least two
    // zero pieces.
    std::optional<std::size_t> compress;
    std::size_t longest = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < 8 && address[end] == 0) ++end;
        if (end - i > longest) {
            longest = end - i;
            compress = i;
        }
        i = end;
    }
    std::string out = "[";
    bool ignore0 = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (compress == i) {
            out.append(i == 0 ? "::" : ":");
            ignore0 = true;
            continue;
        }
        // "Append address[pieceIndex], represented as the shortest possible lowercase
        // hexadecimal number, to output."
        const unsigned piece = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned nibble = (piece >> shift) & 0xF;
            if (nibble != 0 || started || shift == 0) {
                out.push_back(hex_digit(nibble, HexCase::Lower));
                started = true;
            }
        }
        if (i != 7) out.push_back(':');
    }
    out.push_back(']');
    return out;
}

// "The opaque-host parser"
Result<Host> parse_opaque_host(std::string_view input) {
    // "If input contains a forbidden host code point, ... return failure."
    for (char c : input) {
        if (is_forbidden_host_code_point(c)) return fail("forbidden code point in host");
    }
    // "Return the result of running UTF-8 percent-encode on input using the C0 control
    // percent-encode set."
    Host host{HostKind::Opaque, percent_encode(input, EncodeSet::C0Control)};
    if (host.serialized.empty()) host.kind = HostKind::Empty;
    return host;
}

}  // namespace

bool is_forbidden_host_code_point(char c) noexcept {
    return forbidden_host(c);
}

bool is_forbidden_domain_code_point(char c) noexcept {
    return forbidden_domain(c);
}

Result<Host> parse_host(std::string_view input, bool is_opaque) {
    // "If input starts with U+005B ([), then: If input does not end with U+005D (]), ...
    // return failure. Return the result of IPv6 parsing input with its leading U+005B ([)
    // and trailing U+005D (]) removed."
    if (input.starts_with('[')) {
        if (input.size() < 2 || !input.ends_with(']')) return fail("unclosed IPv6 address");
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return std::unexpected(std::move(address).error());
        return Host{HostKind::Ipv6, serialize_ipv6(*address)};
    }
    // "If isOpaque is true, then return the result of opaque-host parsing input."
    if (is_opaque) return parse_opaque_host(input);
    // "Let domain be the result of running UTF-8 decode without BOM on the percent-decoding
    // of input." Bytes that are not UTF-8 would decode to U+FFFD, which the domain parser
    // rejects, so they fail here directly.
    std::string decoded;
    std::string_view domain = input;
    if (input.find('%') != std::string_view::npos) {
        decoded = percent_decode(input);
        if (!is_valid_utf8(decoded)) return fail("host is not UTF-8");
        domain = decoded;
    }
    // "Let asciiDomain be the result of running domain parser with domain and false."
    auto ascii_domain = domain_to_ascii(domain, false);
    if (!ascii_domain) return std::unexpected(std::move(ascii_domain).error());
    // "If asciiDomain ends in a number, then return the result of IPv4 parsing asciiDomain."
    if (ends_in_a_number(*ascii_domain)) {
        auto ipv4 = parse_ipv4(*ascii_domain);
        if (!ipv4) return std::unexpected(std::move(ipv4).error());
        return Host{HostKind::Ipv4, serialize_ipv4(*ipv4)};
    }
    return Host{HostKind::Domain, std::move(*ascii_domain)};
}

}  // namespace weft
