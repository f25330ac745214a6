// "domain to ASCII" through ICU's UTS #46 implementation.

#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "weft/url/host.hpp"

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
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | extra_options, &status);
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
constexpr std::uint32_t kLenientErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

Result<std::string> icu_to_ascii(std::string_view domain, bool be_strict) {
    const UIDNA* idna = uts46(be_strict);
    if (idna == nullptr) return fail("IDNA processing is unavailable");
    if (domain.size() > 0x3FFFFFFF) return fail("domain too long");
    std::string out(domain.size() * 4 + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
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

}  // namespace

Result<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
    const bool ascii = std::all_of(domain.begin(), domain.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && !be_strict) {
        // "If domain is an ASCII string, then set result to domain, lowercased." Then: "If
        // result is the empty string, then return failure. If result contains a forbidden
        // domain code point, then return failure."
        if (domain.empty()) return fail("empty domain");
        std::string result(domain);
        for (char& c : result) {
            if (is_forbidden_domain_code_point(c)) return fail("forbidden code point in domain");
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        }
        return result;
    }
    // "Set result to the result of running domain parser ToASCII with domain and false. If
    // result is a failure value, then return failure."
    auto result = icu_to_ascii(domain, be_strict);
    if (!result) return result;
    if (result->empty()) return fail("empty domain");
    for (char c : *result) {
        if (is_forbidden_domain_code_point(c)) return fail("forbidden code point in domain");
    }
    return result;
}

}  // namespace weft
