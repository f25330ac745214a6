// Runs the web-platform-tests URL Pattern data (urlpatterntestdata.json) the way wpt's own
// harness reads it, and prints how many cases pass.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "weft/url_pattern/url_pattern.hpp"

namespace {

using nlohmann::json;
using weft::UrlPattern;
using weft::UrlPatternInit;

// Shapes that JavaScript rejects at run time with a TypeError cannot be written in C++ at
// all: an init with a base URL, to the constructor and to test()/exec().
template <typename P>
concept CreatesFromInitWithBase =
    requires(UrlPatternInit init, std::string_view base) { P::create(init, base); };
// Compilation breaks if UrlPattern::create ever accepts an init together with a base string. The
// JSON cases of that shape are then handled in run_case by requiring that an error was expected.
static_assert(!CreatesFromInitWithBase<UrlPattern>);
template <typename P>
concept TestsInitWithBase =
    requires(const P& p, UrlPatternInit init, std::string_view base) { p.test(init, base); };
// The same check for test(): matching an init against a base must stay unwritable.
static_assert(!TestsInitWithBase<UrlPattern>);

// The order in which pattern strings and match results are compared and reported.
constexpr const char* component_names[] = {"protocol", "username", "password", "hostname",
                                           "port",     "pathname", "search",   "hash"};

// The data holds JSON escapes of lone surrogates, which a UTF-8 parser cannot take; wpt's
// harness turns them into U+FFFD on the way into the API, so this does the same first.
std::string replace_lone_surrogate_escapes(const std::string& text) {
    auto escape_at = [&](std::size_t i, char first_low, char first_high) {
        if (i + 6 > text.size() || text[i] != '\\' || (text[i + 1] != 'u' && text[i + 1] != 'U')) {
            return false;
        }
        const char d0 = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
        const char d1 = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 3])));
        return d0 == 'd' && d1 >= first_low && d1 <= first_high;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        if (escape_at(i, '8', 'b')) {
            if (escape_at(i + 6, 'c', 'f')) {
                out.append(text, i, 12);
                i += 12;
            } else {
                out += "\\uFFFD";
                i += 6;
            }
            continue;
        }
        // A low surrogate here is lone, because full pairs were consumed by the branch above.
        if (escape_at(i, 'c', 'f')) {
            out += "\\uFFFD";
            i += 6;
            continue;
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

json load_cases() {
    const std::string path = std::string(TOVRA_TEST_DATA_DIR) + "/wpt/urlpatterntestdata.json";
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    std::stringstream buffer;
    buffer << file.rdbuf();
    return json::parse(replace_lone_surrogate_escapes(buffer.str()));
}

// Returns a pointer to the init's optional member for a JSON key, or nullptr for a key the init
// does not have, so to_init ignores unknown keys. "baseURL" is accepted here even though it is not
// a component.
std::optional<std::string>* init_field(UrlPatternInit& init, std::string_view name) {
    if (name == "protocol") return &init.protocol;
    if (name == "username") return &init.username;
    if (name == "password") return &init.password;
    if (name == "hostname") return &init.hostname;
    if (name == "port") return &init.port;
    if (name == "pathname") return &init.pathname;
    if (name == "search") return &init.search;
    if (name == "hash") return &init.hash;
    if (name == "baseURL") return &init.base_url;
    return nullptr;
}

// get<std::string>() throws if a value is not a string, which stops the whole test.
UrlPatternInit to_init(const json& object) {
    UrlPatternInit init;
    for (const auto& [key, value] : object.items()) {
        if (auto* field = init_field(init, key)) {
            *field = value.get<std::string>();
        }
    }
    return init;
}

// Any name not matched falls through to hash, so callers must pass one of component_names.
const weft::UrlPatternComponentResult& result_component(const weft::UrlPatternResult& result,
                                                        std::string_view name) {
    if (name == "protocol") return result.protocol;
    if (name == "username") return result.username;
    if (name == "password") return result.password;
    if (name == "hostname") return result.hostname;
    if (name == "port") return result.port;
    if (name == "pathname") return result.pathname;
    if (name == "search") return result.search;
    return result.hash;
}

const std::string& pattern_component(const UrlPattern& pattern, std::string_view name) {
    if (name == "protocol") return pattern.protocol();
    if (name == "username") return pattern.username();
    if (name == "password") return pattern.password();
    if (name == "hostname") return pattern.hostname();
    if (name == "port") return pattern.port();
    if (name == "pathname") return pattern.pathname();
    if (name == "search") return pattern.search();
    return pattern.hash();
}

bool contains(const json& list, std::string_view name) {
    if (!list.is_array()) {
        return false;
    }
    for (const auto& item : list) {
        if (item == name) {
            return true;
        }
    }
    return false;
}

// A base URL's value for a component, as the harness computes it from `new URL(base)`.
std::string base_component(const weft::Url& base, std::string_view name) {
    if (name == "protocol") return std::string(base.scheme());
    if (name == "hostname") return base.hostname();
    if (name == "port") return base.port();
    if (name == "pathname") return base.pathname();
    if (name == "search") return base.search().empty() ? "" : base.search().substr(1);
    if (name == "hash") return base.hash().empty() ? "" : base.hash().substr(1);
    return "*";
}

// Gathers every failed check of one case, so a single report lists all its mismatches.
struct Outcome {
    bool passed = true;
    std::string detail;

    void check(bool ok, const std::string& what) {
        if (!ok) {
            passed = false;
            detail += what + "\n";
        }
    }
};

// Shows an absent group as undefined, the way the harness would print it.
std::string describe(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : "undefined";
}

// Replays one case. It builds the constructor call from "pattern", compares the eight pattern
// strings with their expected defaults, and then, if "inputs" is present, checks test() and exec()
// and the match groups.
Outcome run_case(const json& entry) {
    Outcome outcome;
    const json& args = entry.at("pattern");
    const json expected_obj = entry.value("expected_obj", json());
    // The constructor is expected to fail only when expected_obj is the string "error"; an absent
    // key gives null, which is not "error".
    const bool expect_error = expected_obj == "error";
    const json empty_components = entry.value("exactly_empty_components", json::array());

    // The constructor call.
    std::optional<weft::Result<UrlPattern>> created;
    std::optional<UrlPatternInit> pattern_init;
    std::optional<std::string> base_url;
    weft::UrlPatternOptions options;
    if (args.empty()) {
        created = UrlPattern::create(UrlPatternInit{});
        pattern_init = UrlPatternInit{};
    } else if (args[0].is_object()) {
        pattern_init = to_init(args[0]);
        // An init followed by a base string cannot be written in C++, so the case passes only if
        // the data expected an error.
        if (args.size() >= 2 && args[1].is_string()) {
            outcome.check(expect_error, "init with a base URL must be refused");
            return outcome;
        }
        if (args.size() >= 2) {
            options.ignore_case = args[1].value("ignoreCase", false);
        }
        created = UrlPattern::create(*pattern_init, options);
        base_url = pattern_init->base_url;
    } else {
        const std::string text = args[0].get<std::string>();
        // Three arguments with an object second means options came before the base, a shape that
        // is refused the same way.
        if (args.size() >= 3 && args[1].is_object()) {
            outcome.check(expect_error, "options before the base URL must be refused");
            return outcome;
        }
        if (args.size() >= 2 && args[1].is_string()) {
            base_url = args[1].get<std::string>();
        }
        const json& last = args.back();
        if (args.size() >= 2 && last.is_object()) {
            options.ignore_case = last.value("ignoreCase", false);
        }
        created = UrlPattern::create(text, base_url, options);
    }
    if (expect_error) {
        outcome.check(!created->has_value(), "construction should fail");
        return outcome;
    }
    if (!created->has_value()) {
        outcome.check(false, "construction failed: " + created->error().message());
        return outcome;
    }
    // Every path that reaches this line has set created to a value.
    const UrlPattern& pattern = **created;

    // The pattern strings, with the harness's defaults.
    std::optional<weft::Url> base;
    // The base is parsed only to compute default pattern strings; if it does not parse, every
    // default below becomes "*".
    if (base_url) {
        if (auto parsed = weft::Url::parse(*base_url)) {
            base = *parsed;
        }
    }
    // This list gives the order used by the defaults below; username and password are not in it. A
    // component defaults to "*" when any component before it here was given in the init. For
    // example, with an init that gives only pathname, hostname still takes the base's value, but
    // search becomes "*".
    const char* earlier[] = {"protocol", "hostname", "port", "pathname", "search", "hash"};
    for (const char* name : component_names) {
        std::string expected;
        // Precedence: an explicit expected value, then the exactly-empty list, then the init's own
        // value, then the defaults derived below.
        if (expected_obj.is_object() && expected_obj.contains(name)) {
            expected = expected_obj[name].get<std::string>();
        } else if (contains(empty_components, name)) {
            expected = "";
        } else if (pattern_init && *init_field(*pattern_init, name)) {
            expected = **init_field(*pattern_init, name);
        } else {
            bool earlier_given = false;
            if (pattern_init) {
                for (const char* before : earlier) {
                    if (std::string_view(before) == name) {
                        break;
                    }
                    if (*init_field(*pattern_init, before)) {
                        earlier_given = true;
                    }
                }
            }
            if (earlier_given) {
                expected = "*";
            } else if (base) {
                expected = base_component(*base, name);
            } else {
                expected = "*";
            }
        }
        const std::string& actual = pattern_component(pattern, name);
        outcome.check(actual == expected, std::string(name) + ": pattern \"" + actual +
                                              "\", expected \"" + expected + "\"");
    }

    // Without "inputs", only the constructor and the pattern strings are checked.
    if (!entry.contains("inputs")) {
        return outcome;
    }
    const json& inputs = entry["inputs"];
    const json expected_match = entry.value("expected_match", json());
    // Matching an init against a base cannot be expressed, so the case must expect "error".
    if (inputs.size() >= 2 && inputs[0].is_object()) {
        outcome.check(expected_match == "error", "init input with a base URL must be refused");
        return outcome;
    }
    bool tested = false;
    std::optional<weft::UrlPatternResult> result;
    if (inputs.empty()) {
        // No inputs means matching an empty init.
        tested = pattern.test(UrlPatternInit{});
        result = pattern.exec(UrlPatternInit{});
    } else if (inputs[0].is_object()) {
        const UrlPatternInit init = to_init(inputs[0]);
        tested = pattern.test(init);
        result = pattern.exec(init);
    } else {
        const std::string url = inputs[0].get<std::string>();
        std::optional<std::string> input_base;
        if (inputs.size() >= 2) {
            input_base = inputs[1].get<std::string>();
        }
        tested = pattern.test(url, input_base);
        result = pattern.exec(url, input_base);
    }
    // test() must agree with whether exec() found a match.
    outcome.check(tested == result.has_value(), "test() and exec() disagree");
    // An absent or null expected_match means no match is expected.
    if (expected_match.is_null()) {
        outcome.check(!result, "expected no match");
        return outcome;
    }
    if (!result) {
        outcome.check(false, "expected a match");
        return outcome;
    }

    // The echoed inputs.
    const json expected_inputs =
        expected_match.value("inputs", inputs.empty() ? json::array({json::object()}) : inputs);
    // When no inputs are given, the expected echo is one empty init; otherwise the given inputs
    // are echoed unless the data lists different ones.
    outcome.check(result->inputs.size() == expected_inputs.size(), "inputs size");
    for (std::size_t i = 0; i < result->inputs.size() && i < expected_inputs.size(); ++i) {
        const auto& actual = result->inputs[i];
        // A string input must come back as a string and an init as an init; the variant
        // alternative is checked before the value is compared.
        if (expected_inputs[i].is_string()) {
            outcome.check(
                std::holds_alternative<std::string>(actual) &&
                    std::get<std::string>(actual) == expected_inputs[i].get<std::string>(),
                "inputs[" + std::to_string(i) + "]");
        } else {
            outcome.check(std::holds_alternative<UrlPatternInit>(actual) &&
                              std::get<UrlPatternInit>(actual) == to_init(expected_inputs[i]),
                          "inputs[" + std::to_string(i) + "]");
        }
    }

    for (const char* name : component_names) {
        json expected;
        // Defaults: a component listed as exactly empty matched "" with no groups; any other
        // component matched "" with group "0" equal to "".
        if (expected_match.contains(name)) {
            expected = expected_match[name];
        } else if (contains(empty_components, name)) {
            expected = {{"input", ""}, {"groups", json::object()}};
        } else {
            expected = {{"input", ""}, {"groups", {{"0", ""}}}};
        }
        const auto& actual = result_component(*result, name);
        outcome.check(actual.input == expected.at("input").get<std::string>(),
                      std::string(name) + ": input \"" + actual.input + "\", expected " +
                          expected.at("input").dump());
        // A JSON null group becomes std::nullopt, to match a group that did not take part in the
        // match.
        std::map<std::string, std::optional<std::string>> expected_groups;
        for (const auto& [key, value] : expected.at("groups").items()) {
            expected_groups[key] =
                value.is_null() ? std::nullopt : std::optional(value.get<std::string>());
        }
        // Both sides are copied into std::map, so group order does not affect the comparison.
        std::map<std::string, std::optional<std::string>> actual_groups(actual.groups.begin(),
                                                                        actual.groups.end());
        if (actual_groups != expected_groups) {
            std::string text;
            for (const auto& [key, value] : actual_groups) {
                text += key + "=" + describe(value) + " ";
            }
            outcome.check(false, std::string(name) + ": groups " + text + "expected " +
                                     expected.at("groups").dump());
        }
    }
    return outcome;
}

// Cases this implementation is known to decide differently, by the case's JSON text, with
// the reason.
const std::map<std::string, std::string>& known_differences() {
    // The list is empty, so every failing case is reported as a test failure.
    static const std::map<std::string, std::string> differences{};
    return differences;
}

TEST(UrlPatternConformance, WptUrlPatternTestData) {
    const json cases = load_cases();
    std::size_t total = 0;
    std::size_t passed = 0;
    std::size_t known = 0;
    for (const json& entry : cases) {
        if (!entry.is_object()) {
            continue;
        }
        ++total;
        // The key is the whole entry dumped as JSON, so a listed difference must match that dump
        // exactly.
        const std::string key = entry.dump();
        const Outcome outcome = run_case(entry);
        const auto difference = known_differences().find(key);
        if (outcome.passed) {
            ++passed;
            // A case listed as a known difference that now passes is flagged, which keeps the list
            // from going stale.
            EXPECT_EQ(difference, known_differences().end())
                << "listed as a known difference but passes: " << key;
            continue;
        }
        if (difference != known_differences().end()) {
            ++known;
            continue;
        }
        ADD_FAILURE() << key << "\n" << outcome.detail;
    }
    std::cout << "urlpatterntestdata.json: " << passed << " of " << total << " cases pass ("
              << known << " known differences)\n";
    // Only object entries are counted, so any change to the number of cases in the data file
    // changes this total.
    EXPECT_EQ(total, 369U);
}

}  // namespace
