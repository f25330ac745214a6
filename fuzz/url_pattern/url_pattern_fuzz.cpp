// Feeds arbitrary bytes to the URL pattern constructor: as a constructor string (alone and
// with a base URL) and, split at newlines, as one pattern per component. Every pattern that
// compiles is matched against fixed URLs, and its normalised component patterns must
// compile again. Aborts on any inconsistency. url_pattern.dict (pass with -dict=) holds the
// pattern and regular expression syntax.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "weft/url_pattern/url_pattern.hpp"

namespace {

const weft::Url& fixed_url(int which) {
    static const weft::Url urls[] = {
        *weft::Url::parse("https://user:pw@sub.example.com:8080/a/b/c?q=1&r#frag"),
        *weft::Url::parse("https://tovra.app/channels/@me"),
        *weft::Url::parse("data:text/plain,hello"),
    };
    return urls[which];
}

[[noreturn]] void die(const char* what, std::string_view input) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(input.size()), input.data());
    std::abort();
}

[[nodiscard]] bool has_stripped_characters(std::string_view text) {
    return text.find_first_of("\t\n\r") != std::string_view::npos;
}

// `source_has_stripped_characters`: a tab or newline was in the pattern's source text.
void exercise(const weft::UrlPattern& pattern, std::string_view input,
              bool source_has_stripped_characters) {
    for (int i = 0; i < 3; ++i) {
        const weft::Url& url = fixed_url(i);
        const bool by_url = pattern.test(url);
        const auto result = pattern.exec(url);
        if (by_url != result.has_value() || by_url != pattern.test(url.href())) {
            die("test() and exec() disagree", input);
        }
    }
    (void)pattern.test(weft::UrlPatternInit{.pathname = std::string(input)});
    (void)pattern.exec(input, "https://example.com/base/");
    (void)pattern.has_regexp_groups();

    // The normalised pattern strings are well-formed patterns themselves, except where the
    // URL parser dropped a tab or newline from fixed text and so joined its neighbours
    // ("*\n*?" becomes "**?"), as the standard's canonicalisation does.
    if (source_has_stripped_characters) {
        return;
    }
    const weft::UrlPatternInit normalised{
        pattern.protocol(), pattern.username(), pattern.password(), pattern.hostname(),
        pattern.port(),     pattern.pathname(), pattern.search(),   pattern.hash()};
    if (!weft::UrlPattern::create(normalised)) {
        die("normalised pattern does not compile", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    (void)weft::UrlPattern::parse_constructor_string(input);
    const bool stripped = has_stripped_characters(input);
    if (auto pattern = weft::UrlPattern::create(input)) {
        exercise(*pattern, input, stripped);
    }
    if (auto pattern = weft::UrlPattern::create(input, "https://example.com/base/path?q#h",
                                                {.ignore_case = true})) {
        exercise(*pattern, input, stripped);
    }

    // Newline-separated component patterns, in init order.
    weft::UrlPatternInit init;
    std::optional<std::string>* fields[] = {&init.protocol, &init.username, &init.password,
                                            &init.hostname, &init.port,     &init.pathname,
                                            &init.search,   &init.hash,     &init.base_url};
    std::size_t field = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size() && field < std::size(fields); ++i) {
        if (i == input.size() || input[i] == '\n') {
            if (i > start) {
                *fields[field] = std::string(input.substr(start, i - start));
            }
            ++field;
            start = i + 1;
        }
    }
    bool init_stripped = false;
    for (const auto* value : fields) {
        init_stripped = init_stripped || (*value && has_stripped_characters(**value));
    }
    if (auto pattern = weft::UrlPattern::create(init)) {
        exercise(*pattern, input, init_stripped);
    }
    return 0;
}
