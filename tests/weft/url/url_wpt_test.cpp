// Runs the web-platform-tests URL data (parser, setters, host to ASCII) against weft::Url and
// prints how many cases pass. Every case is expected to pass; a case that may not is listed
// in kKnownFailures with its reason.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "weft/url/url.hpp"

namespace {

using nlohmann::json;

// Reads a wpt JSON file. nlohmann refuses a "\uD8xx" escape without its partner; the JS
// harness turns such a lone surrogate into U+FFFD, so the escape is rewritten to that
// before parsing. NULs arrive as "\u0000" and stay inside std::string.
json load(const std::string& name) {
    // The path is built from the TOVRA_TEST_DATA_DIR macro, and binary mode keeps the file's bytes
    // unchanged, so escapes and any raw UTF-8 reach the rewrite below exactly as written.
    const std::string path = std::string(TOVRA_TEST_DATA_DIR) + "/wpt/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    std::stringstream contents;
    contents << file.rdbuf();
    std::string text = contents.str();
    auto hex_at = [&text](std::size_t i) -> long {
        if (i + 6 > text.size() || text[i] != '\\' || (text[i + 1] != 'u' && text[i + 1] != 'U'))
            return -1;
        return std::strtol(text.substr(i + 2, 4).c_str(), nullptr, 16);
    };
    std::string fixed;
    fixed.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            fixed.append("\\\\");
            ++i;
            continue;
        }
        const long unit = hex_at(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long next = hex_at(i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                fixed.append(text, i, 12);
                // This step plus the loop's ++i moves past all 12 characters of the pair.
                i += 11;
            } else {
                fixed.append("\\uFFFD");
                // This step plus the loop's ++i skips the 6 characters of the lone escape.
                i += 5;
            }
            continue;
        }
        // Any low surrogate that reaches here had no high surrogate before it, because whole pairs
        // were consumed above.
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            fixed.append("\\uFFFD");
            i += 5;
            continue;
        }
        fixed.push_back(text[i]);
    }
    // json::parse throws on malformed text, which stops the test that asked for this file.
    return json::parse(fixed);
}

// Maps a wpt attribute name to the matching Url getter. An unknown name throws, so a new key in
// the data stops the test instead of being skipped without notice.
std::string getter(const weft::Url& url, const std::string& name) {
    if (name == "href") return url.href();
    if (name == "origin") return url.origin();
    if (name == "protocol") return url.protocol();
    if (name == "username") return url.username();
    if (name == "password") return url.password();
    if (name == "host") return url.host();
    if (name == "hostname") return url.hostname();
    if (name == "port") return url.port();
    if (name == "pathname") return url.pathname();
    if (name == "search") return url.search();
    if (name == "hash") return url.hash();
    throw std::runtime_error("unknown attribute " + name);
}

void set(weft::Url& url, const std::string& name, const std::string& value) {
    // The result of set_href is ignored; whatever state the Url is left in is what the expected
    // attributes are compared against.
    if (name == "href") {
        (void)url.set_href(value);
    } else if (name == "protocol") {
        url.set_protocol(value);
    } else if (name == "username") {
        url.set_username(value);
    } else if (name == "password") {
        url.set_password(value);
    } else if (name == "host") {
        url.set_host(value);
    } else if (name == "hostname") {
        url.set_hostname(value);
    } else if (name == "port") {
        url.set_port(value);
    } else if (name == "pathname") {
        url.set_pathname(value);
    } else if (name == "search") {
        url.set_search(value);
    } else if (name == "hash") {
        url.set_hash(value);
    } else {
        throw std::runtime_error("unknown setter " + name);
    }
}

// Cases that do not pass, keyed by the description the runner prints, with the reason.
// The system ICU (72, Unicode 15.0) has never heard of the CJK Extension J ideographs of
// Unicode 17 and so rejects them as unassigned.
const std::map<std::string, std::string> kKnownFailures = {
    {"IdnaTestV2.json \"\U00032931"
     "20.\u97f3.\ua866"
     "1.\"",
     "U+32931 is newer than ICU's Unicode data"},
    {"IdnaTestV2.json \"\U00032b9a"
     "9\ua369\u17d3.ss\"",
     "U+32B9A is newer than ICU's Unicode data"},
    {"IdnaTestV2.json \"\U00032b9a"
     "9\ua369\u17d3.SS\"",
     "U+32B9A is newer than ICU's Unicode data"},
};

// Counts the results for one data file. check() sorts each case into passed, listed as known, or
// failed; report() prints the totals and raises gtest failures only for unlisted failures.
struct Tally {
    std::string file;
    int passed = 0;
    std::vector<std::string> failures;
    int known_failures = 0;

    void check(const std::string& description, const std::vector<std::string>& problems) {
        if (problems.empty()) {
            ++passed;
            return;
        }
        std::string line = description;
        for (const auto& p : problems) line += "\n    " + p;
        // The lookup uses the exact description text, so the keys in kKnownFailures must match the
        // format built in run_to_ascii_file (file name, a space, then the JSON-quoted input).
        const auto known = kKnownFailures.find(description);
        if (known == kKnownFailures.end()) {
            failures.push_back(line);
        } else {
            std::cout << "known failure: " << description << " (" << known->second << ")\n";
            ++known_failures;
        }
    }

    void report() const {
        // Every case sent to check() lands in exactly one of the three counts, so this is the
        // number of cases checked.
        const auto total = passed + static_cast<int>(failures.size()) + known_failures;
        std::cout << file << ": " << passed << " of " << total << " cases pass";
        if (known_failures > 0) std::cout << " (" << known_failures << " known failures)";
        std::cout << "\n";
        // ADD_FAILURE is non-fatal, so every failing case is reported, not just the first.
        for (const auto& f : failures) ADD_FAILURE() << f;
    }
};

// Uses JSON string syntax so that quotes and control characters print visibly; for example, a"b
// becomes "a\"b".
std::string quoted(const std::string& s) {
    return json(s).dump();
}

TEST(UrlWpt, UrlTestData) {
    Tally tally{"urltestdata.json", 0, {}};
    const json data = load("urltestdata.json");
    for (const auto& entry : data) {
        // Entries that are not objects, such as the comment strings in the data, are skipped.
        if (!entry.is_object()) continue;
        const std::string input = entry.at("input");
        std::string description = "parse " + quoted(input);
        std::vector<std::string> problems;
        // Starts as a failed Result so that url has a value even when the base does not parse; in
        // that case problems is non-empty, and url is never read.
        weft::Result<weft::Url> url = weft::fail("unset");
        if (entry.at("base").is_null()) {
            url = weft::Url::parse(input);
        } else {
            const std::string base = entry.at("base");
            description += " against " + quoted(base);
            auto base_url = weft::Url::parse(base);
            // If the base cannot be parsed, the input is not tried at all, and the case counts as
            // a failure.
            if (!base_url) {
                problems.push_back("base does not parse");
            } else {
                url = weft::Url::parse(input, &*base_url);
            }
        }
        if (problems.empty()) {
            if (entry.contains("failure")) {
                if (url) problems.push_back("expected failure, got " + quoted(url->href()));
                // The input fails alone but parses against a base with a list path (an
                // http or an https one, as the input's own scheme may need), or, for
                // "any-base", also against one with an opaque path.
                if (entry.contains("relativeTo")) {
                    const std::string relative_to = entry.at("relativeTo");
                    // These overloads take the base as text. Either an http or an https base is
                    // enough for the case to pass.
                    if (!weft::Url::parse(input, std::string_view("http://example.org/")) &&
                        !weft::Url::parse(input, std::string_view("https://example.org/"))) {
                        problems.push_back("does not parse against a hierarchical base");
                    }
                    if (relative_to == "any-base" &&
                        !weft::Url::parse(input, std::string_view("sc:x"))) {
                        problems.push_back("does not parse against sc:x");
                    }
                }
            } else if (!url) {
                problems.push_back("failed: " + url.error().message());
            } else {
                // Only the attributes that the entry lists are compared; a missing key is not
                // checked.
                for (const char* name :
                     {"href", "protocol", "username", "password", "host", "hostname", "port",
                      "pathname", "search", "hash", "origin"}) {
                    if (!entry.contains(name)) continue;
                    const std::string want = entry.at(name);
                    const std::string got = getter(*url, name);
                    if (got != want)
                        problems.push_back(std::string(name) + ": " + quoted(got) +
                                           " != " + quoted(want));
                }
                // Serialising and parsing again gives the same URL.
                if (problems.empty()) {
                    auto again = weft::Url::parse(url->href());
                    if (!again || again->href() != url->href())
                        problems.push_back("href does not re-parse to itself");
                }
            }
        }
        tally.check(description, problems);
    }
    tally.report();
}

void run_to_ascii_file(const std::string& file) {
    Tally tally{file, 0, {}};
    const json data = load(file);
    for (const auto& entry : data) {
        if (!entry.is_object()) continue;
        const std::string input = entry.at("input");
        // Only the empty input of IdnaTestV2.json is skipped; an empty input in toascii.json is
        // still checked.
        if (input.empty() && file == "IdnaTestV2.json") continue;  // wpt skips this one too
        std::vector<std::string> problems;
        auto url = weft::Url::parse("https://" + input + "/x");
        if (entry.at("output").is_null()) {
            if (url) problems.push_back("expected failure, got " + quoted(url->href()));
        } else {
            const std::string output = entry.at("output");
            if (!url) {
                problems.push_back("failed: " + url.error().message());
            } else {
                if (url->host() != output) problems.push_back("host " + quoted(url->host()));
                if (url->hostname() != output)
                    problems.push_back("hostname " + quoted(url->hostname()));
                // Checking the path shows that parsing the host neither took in nor changed the
                // "/x" after it.
                if (url->pathname() != "/x")
                    problems.push_back("pathname " + quoted(url->pathname()));
                if (url->href() != "https://" + output + "/x")
                    problems.push_back("href " + quoted(url->href()));
            }
        }
        // The host and hostname setters take the same value, or leave "x" when it fails.
        for (const char* setter : {"host", "hostname"}) {
            // A new URL is made for each setter, so the host setter's result cannot leak into the
            // hostname check.
            auto target = weft::Url::parse("https://x/x");
            set(*target, setter, input);
            // A refused value must leave the original hostname "x" in place; an accepted one must
            // give the same hostname that the parser produced.
            const std::string want =
                entry.at("output").is_null() ? "x" : entry.at("output").get<std::string>();
            if (target->hostname() != want) {
                problems.push_back(std::string(setter) + " setter gave " +
                                   quoted(target->hostname()));
            }
        }
        // This description is the key format that kKnownFailures uses.
        tally.check(file + " " + quoted(input), problems);
    }
    tally.report();
}

TEST(UrlWpt, ToAscii) {
    run_to_ascii_file("toascii.json");
}

TEST(UrlWpt, IdnaTestV2) {
    run_to_ascii_file("IdnaTestV2.json");
}

TEST(UrlWpt, Setters) {
    Tally tally{"setters_tests.json", 0, {}};
    const json data = load("setters_tests.json");
    // The top-level keys of the file are attribute names, each holding a list of cases; the
    // "comment" key holds no cases.
    for (const auto& [attribute, cases] : data.items()) {
        if (attribute == "comment") continue;
        for (const auto& entry : cases) {
            const std::string href = entry.at("href");
            const std::string value = entry.at("new_value");
            const std::string description =
                "set " + attribute + " of " + quoted(href) + " to " + quoted(value);
            std::vector<std::string> problems;
            auto url = weft::Url::parse(href);
            if (!url) {
                problems.push_back("href does not parse");
            } else {
                set(*url, attribute, value);
                // Only the attributes listed under "expected" are compared after the setter runs.
                for (const auto& [name, want] : entry.at("expected").items()) {
                    const std::string got = getter(*url, name);
                    if (got != want.get<std::string>()) {
                        problems.push_back(name + ": " + quoted(got) + " != " + want.dump());
                    }
                }
            }
            tally.check(description, problems);
        }
    }
    tally.report();
}

}  // namespace
