// "domain to ASCII" through ICU's UTS #46 implementation.

#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "weft/core/ascii.hpp"
#include "weft/url/host.hpp"
#include "weft/url/url_internal.hpp"

namespace weft {
namespace {

struct UidnaCloser {
    void operator()(UIDNA* idna) const noexcept { uidna_close(idna); }
};
using UidnaHandle = std::unique_ptr<UIDNA, UidnaCloser>;

UidnaHandle open_uts46(std::uint32_t extra_options) {
    UErrorCode status = U_ZERO_ERROR;
    // Nontransitional processing with CheckBidi and CheckJoiners.
    UIDNA* opened = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | extra_options,
        &status);
    return UidnaHandle(U_SUCCESS(status) ? opened : nullptr);
}

// One UTS #46 processor per mode and process, opened on first use and closed at exit. ICU
// allows concurrent use of one UIDNA object from several threads.
const UIDNA* uts46(bool be_strict) {
    if (be_strict) {
        static const UidnaHandle strict = open_uts46(UIDNA_USE_STD3_RULES);
        return strict.get();
    }
    static const UidnaHandle lenient = open_uts46(0);
    return lenient.get();
}

// ICU always checks hyphens and DNS lengths; the URL Standard wants neither unless strict.
constexpr std::uint32_t kLenientErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

Result<std::string> icu_to_ascii(std::string_view domain, bool be_strict) {
    const UIDNA* idna = uts46(be_strict);
    if (idna == nullptr) return fail("IDNA processing is unavailable");
    if (domain.size() > 0x3FFFFFFF) return fail("domain too long");
    std::string out(domain.size() * 4 + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const int32_t length =
            uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                                   out.data(), static_cast<int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(length));
            continue;
        }
        if (U_FAILURE(status)) return fail("IDNA processing failed");
        const std::uint32_t ignored = be_strict ? 0U : kLenientErrors;
        if ((info.errors & ~ignored) != 0) return fail("invalid domain name");
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return fail("IDNA processing failed");
}

// The system's ICU carries the UTS #46 mapping table of an older Unicode version. These are
// the changes the table has had since then that map a code point to one that older table
// already accepts (or to nothing), applied before ICU sees the domain. Code points that
// were newly made valid, or newly assigned, cannot be added this way and stay rejected.
struct Remap {
    char32_t from;
    char32_t last;
    char32_t to;  // 0: ignored (removed)
};
constexpr Remap kNewerMappings[] = {
    {0x04C0, 0x04C0, 0x04CF},  // CYRILLIC LETTER PALOCHKA -> small palochka
    {0x10A0, 0x10C5, 0x2D00},  // Georgian capitals (Asomtavruli) -> Nuskhuri
    {0x10C7, 0x10C7, 0x2D27},
    {0x10CD, 0x10CD, 0x2D2D},
    {0x115F, 0x1160, 0},       // Hangul fillers
    {0x17B4, 0x17B5, 0},       // Khmer inherent vowels
    {0x180E, 0x180E, 0},       // MONGOLIAN VOWEL SEPARATOR
    {0x1E9E, 0x1E9E, 0x00DF},  // LATIN CAPITAL LETTER SHARP S -> sharp s, no longer "ss"
    {0x206A, 0x206F, 0},       // deprecated format characters
    {0x2132, 0x2132, 0x214E},  // TURNED CAPITAL F
    {0x2183, 0x2183, 0x2184},  // ROMAN NUMERAL REVERSED ONE HUNDRED
    {0x3164, 0x3164, 0},       // HANGUL FILLER
    {0xFFA0, 0xFFA0, 0},       // HALFWIDTH HANGUL FILLER
    {0x1D173, 0x1D17A, 0},     // musical symbol format controls
    // CJK compatibility ideographs now mapped to their canonical decompositions
    {0x2F868, 0x2F868, 0x36FC},
    {0x2F874, 0x2F874, 0x5F53},
    {0x2F91F, 0x2F91F, 0x243AB},
    {0x2F95F, 0x2F95F, 0x7AEE},
    {0x2F9BF, 0x2F9BF, 0x45D7},
};

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Applies kNewerMappings to valid UTF-8. Returns false (leaving `out` alone) when nothing
// changes, the usual case.
bool apply_newer_mappings(std::string_view domain, std::string& out) {
    bool changed = false;
    std::string mapped;
    std::size_t i = 0;
    while (i < domain.size()) {
        const auto b0 = static_cast<unsigned char>(domain[i]);
        std::size_t length = 1;
        char32_t cp = b0;
        if (b0 >= 0xF0) {
            length = 4;
            cp = b0 & 0x07U;
        } else if (b0 >= 0xE0) {
            length = 3;
            cp = b0 & 0x0FU;
        } else if (b0 >= 0xC0) {
            length = 2;
            cp = b0 & 0x1FU;
        }
        for (std::size_t k = 1; k < length && i + k < domain.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(domain[i + k]) & 0x3FU);
        }
        const Remap* remap = nullptr;
        if (cp >= 0x4C0) {
            for (const auto& entry : kNewerMappings) {
                if (cp >= entry.from && cp <= entry.last) remap = &entry;
            }
        }
        if (remap != nullptr) {
            if (!changed) mapped.assign(domain.substr(0, i));
            changed = true;
            if (remap->to != 0) append_utf8(mapped, remap->to + (cp - remap->from));
        } else if (changed) {
            mapped.append(domain.substr(i, length));
        }
        i += length;
    }
    if (changed) out = std::move(mapped);
    return changed;
}

}  // namespace

Result<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
    if (!be_strict) {
        // "If domain is an ASCII string, then set result to domain, lowercased." Then: "If
        // result is the empty string, then return failure. If result contains a forbidden
        // domain code point, then return failure."
        std::string result(domain);
        bool ascii = true;
        bool forbidden = false;
        for (char& c : result) {
            const auto byte = static_cast<unsigned char>(c);
            ascii &= byte < 0x80;
            forbidden |= forbidden_domain(c);
            c = ascii_lower(c);
        }
        if (ascii) {
            if (result.empty()) return fail("empty domain");
            if (forbidden) return fail("forbidden code point in domain");
            return result;
        }
    }
    // "Set result to the result of running domain parser ToASCII with domain and false. If
    // result is a failure value, then return failure."
    std::string remapped;
    if (apply_newer_mappings(domain, remapped)) domain = remapped;
    auto result = icu_to_ascii(domain, be_strict);
    if (!result) return result;
    if (result->empty()) return fail("empty domain");
    for (char c : *result) {
        if (forbidden_domain(c)) return fail("forbidden code point in domain");
    }
    return result;
}

}  // namespace weft
