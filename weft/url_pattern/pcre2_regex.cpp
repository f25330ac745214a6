#include "weft/url_pattern/pcre2_regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

namespace weft::url_pattern_detail {

namespace {

struct CodeDeleter {
    void operator()(const pcre2_code* code) const noexcept {
        pcre2_code_free(const_cast<pcre2_code*>(code));
    }
};

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};

using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

[[nodiscard]] bool jit_available() noexcept {
    static const bool available = [] {
        std::uint32_t jit = 0;
        return pcre2_config(PCRE2_CONFIG_JIT, &jit) >= 0 && jit == 1;
    }();
    return available;
}

// One match data block per thread, grown to the largest group count seen, so that matching
// allocates only the first time a thread meets a larger expression.
pcre2_match_data* thread_match_data(std::uint32_t pairs) {
    thread_local MatchDataPtr data;
    thread_local std::uint32_t capacity = 0;
    if (!data || capacity < pairs) {
        const std::uint32_t wanted = pairs < 16 ? 16 : pairs;
        data.reset(pcre2_match_data_create(wanted, nullptr));
        capacity = data ? wanted : 0;
    }
    return data.get();
}

}  // namespace

Result<Pcre2Regex> Pcre2Regex::compile(std::string_view pattern, bool ignore_case,
                                       std::uint32_t group_count) {
    // The pattern comes from the ECMAScript translator, which spells out line terminators,
    // "." and the class escapes itself; these options only align anchors and backreferences
    // to a group that did not take part (which match the empty string in ECMAScript).
    std::uint32_t options =
        PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C | PCRE2_MATCH_UNSET_BACKREF;
    if (ignore_case) {
        options |= PCRE2_CASELESS;
    }
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* raw = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                    options, &error_code, &error_offset, nullptr);
    if (raw == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error_code, message, sizeof message);
        return fail("invalid regular expression: " +
                    std::string(reinterpret_cast<const char*>(message)));
    }
    std::shared_ptr<const pcre2_code> code(raw, CodeDeleter{});
    if (jit_available()) {
        // A failed JIT compile leaves the interpreter in charge; nothing to report.
        (void)pcre2_jit_compile(raw, PCRE2_JIT_COMPLETE);
    }
    std::uint32_t captures = 0;
    pcre2_pattern_info(raw, PCRE2_INFO_CAPTURECOUNT, &captures);
    std::vector<std::uint32_t> numbers;
    numbers.reserve(group_count);
    for (std::uint32_t group = 1; group <= group_count; ++group) {
        std::string name(1, 'g');  // (not "g" + ...: GCC 12 -Wrestrict misfires at -O3)
        name += std::to_string(group);
        const int number =
            pcre2_substring_number_from_name(raw, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
        if (number <= 0) {
            return fail("invalid regular expression: group " + std::to_string(group) + " missing");
        }
        numbers.push_back(static_cast<std::uint32_t>(number));
    }
    return Pcre2Regex(std::move(code), captures, std::move(numbers));
}

const std::size_t* Pcre2Regex::run(std::string_view subject) const {
    pcre2_match_data* data = thread_match_data(capture_count_ + 1);
    if (data == nullptr) {
        return nullptr;
    }
    // The subject was validated (or built) as UTF-8 by the caller.
    auto run_with = [&](std::uint32_t options) {
        return pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                           subject.size(), 0, PCRE2_NO_UTF_CHECK | options, data, nullptr);
    };
    int rc = run_with(0);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        // The JIT's small stack ran out; the interpreter keeps its backtracking on the heap.
        rc = run_with(PCRE2_NO_JIT);
    }
    if (rc < 0) {
        // No match, or the match or heap limit was hit (where ECMAScript would search on
        // for as long as it takes): the input is not matched.
        return nullptr;
    }
    return pcre2_get_ovector_pointer(data);
}

bool Pcre2Regex::matches(std::string_view subject) const {
    return run(subject) != nullptr;
}

bool Pcre2Regex::match(std::string_view subject,
                       std::vector<std::optional<std::string_view>>& groups) const {
    const std::size_t* ovector = run(subject);
    if (ovector == nullptr) {
        return false;
    }
    groups.clear();
    groups.reserve(group_numbers_.size());
    for (const std::uint32_t group : group_numbers_) {
        const std::size_t start = ovector[2 * group];
        const std::size_t end = ovector[2 * group + 1];
        if (start == PCRE2_UNSET || end < start) {
            groups.emplace_back(std::nullopt);
        } else {
            groups.emplace_back(subject.substr(start, end - start));
        }
    }
    return true;
}

}  // namespace weft::url_pattern_detail
