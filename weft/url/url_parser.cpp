// The basic URL parser of the URL Standard, state by state. Each branch carries a short
// quote of the step it implements so the code can be checked against the standard line by
// line. Validation errors are not reported: no caller needs them.
//
// The parser works on UTF-8 bytes rather than code points. That is exact here because every
// byte of a non-ASCII code point is in every percent-encode set and is never a delimiter, so
// a code point and its bytes always take the same path through the machine.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "weft/core/ascii.hpp"
#include "weft/core/utf8.hpp"
#include "weft/url/url.hpp"
#include "weft/url/url_internal.hpp"

namespace weft {
namespace {

constexpr int kEof = -1;

// `c` is a byte or kEof; kEof narrows to a byte that is no ASCII code point.
bool is_scheme_code_point(int c) noexcept {
    return is_ascii_alphanumeric(static_cast<char>(c)) || c == '+' || c == '-' || c == '.';
}

bool is_windows_drive_letter(std::string_view s) noexcept {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) noexcept {
    return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view s) noexcept {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char third = s[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool is_single_dot_segment(std::string_view s) noexcept {
    return s == "." || equals_ignoring_ascii_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) noexcept {
    switch (s.size()) {
        case 2:
            return s == "..";
        case 4:
            return equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.");
        case 6:
            return equals_ignoring_ascii_case(s, "%2e%2e");
        default:
            return false;
    }
}

bool is_c0_control_or_space(char c) noexcept {
    return static_cast<unsigned char>(c) <= 0x20;
}

bool is_tab_or_newline(char c) noexcept {
    return c == '\t' || c == '\n' || c == '\r';
}

// Character classes for finding where a component ends without testing each delimiter in
// turn.
enum : std::uint8_t {
    kSlash = 1,
    kQuestion = 2,
    kHash = 4,
    kBackslash = 8,
    kColon = 16,
    kBracket = 32,
};

constexpr std::array<std::uint8_t, 256> make_class_table() {
    std::array<std::uint8_t, 256> table{};
    table['/'] = kSlash;
    table['?'] = kQuestion;
    table['#'] = kHash;
    table['\\'] = kBackslash;
    table[':'] = kColon;
    table['['] = kBracket;
    table[']'] = kBracket;
    return table;
}
constexpr auto kClass = make_class_table();

// The first index from `from` whose character is in `mask`, or the input's size.
std::size_t find_class(std::string_view input, std::size_t from, std::uint8_t mask) noexcept {
    const auto* data = reinterpret_cast<const unsigned char*>(input.data());
#if defined(__SSE2__)
    // Sixteen bytes at a time; every mask the parser uses holds "/", "?" and "#".
    if ((mask & (kSlash | kQuestion | kHash)) == (kSlash | kQuestion | kHash)) {
        const __m128i slash = _mm_set1_epi8('/');
        const __m128i question = _mm_set1_epi8('?');
        const __m128i hash = _mm_set1_epi8('#');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i colon = _mm_set1_epi8(':');
        const __m128i open_bracket = _mm_set1_epi8('[');
        const __m128i close_bracket = _mm_set1_epi8(']');
        while (from + 16 <= input.size()) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
            __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, slash), _mm_cmpeq_epi8(v, question));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, hash));
            if ((mask & kBackslash) != 0) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, backslash));
            if ((mask & kColon) != 0) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, colon));
            if ((mask & kBracket) != 0) {
                hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, open_bracket),
                                                     _mm_cmpeq_epi8(v, close_bracket)));
            }
            const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit));
            if (bits != 0) return from + static_cast<std::size_t>(__builtin_ctz(bits));
            from += 16;
        }
    }
#endif
    while (from < input.size() && (kClass[data[from]] & mask) == 0) ++from;
    return from;
}

}  // namespace

// Runs the state machine over one input. Lives as a class so the states can share the
// standard's local variables (buffer, the flags, the pointer) without passing them around.
class UrlParser {
  public:
    UrlParser(std::string_view input, const Url* base, Url& url,
              std::optional<UrlParserState> state_override)
        : input_(input),
          base_(base),
          url_(url),
          state_override_(state_override),
          component_end_(static_cast<std::uint8_t>(kSlash | kQuestion | kHash |
                                                   (url.special_ ? kBackslash : 0))) {}

    UrlParser(const UrlParser&) = delete;
    UrlParser& operator=(const UrlParser&) = delete;
    ~UrlParser() {
        // The shared buffer keeps its capacity between parses, but not that of a huge input.
        if (buffer_.capacity() > 64 * 1024) {
            buffer_.clear();
            buffer_.shrink_to_fit();
        }
    }

    Result<void> run();

  private:
    [[nodiscard]] bool remaining_starts_with(std::string_view prefix) const noexcept {
        const auto next = static_cast<std::size_t>(pointer_ + 1);
        return next <= input_.size() && input_.substr(next).starts_with(prefix);
    }
    [[nodiscard]] std::string_view from_pointer() const noexcept {
        return input_.substr(static_cast<std::size_t>(pointer_));
    }
    void set_scheme(std::string_view scheme) {
        url_.scheme_.assign(scheme);
        url_.special_ = is_special_scheme(url_.scheme_);
        component_end_ = static_cast<std::uint8_t>(kSlash | kQuestion | kHash |
                                                   (url_.special_ ? kBackslash : 0));
    }
    void copy_authority_from_base() {
        url_.username_ = base_->username_;
        url_.password_ = base_->password_;
        url_.host_ = base_->host_;
        url_.port_ = base_->port_;
    }

    std::string_view input_;
    const Url* base_;
    Url& url_;
    std::optional<UrlParserState> state_override_;
    // What ends an authority, a host or a path segment: "/", "?", "#", and "\" when special.
    std::uint8_t component_end_;
    // The standard's buffer. One per thread, reused: the parser never runs inside itself.
    std::string& buffer_ = scratch_buffer();
    std::ptrdiff_t pointer_ = 0;
    // The standard's buffer while in the host state (always one run of the input).
    std::string_view host_text_;
    // The path segment being read was appended to url's path directly, not to buffer.
    bool segment_in_path_ = false;

    static std::string& scratch_buffer() {
        thread_local std::string buffer;
        buffer.clear();
        return buffer;
    }
};

Result<void> UrlParser::run() {
    using S = UrlParserState;
    // "Let state be state override if given, or scheme start state otherwise."
    UrlParserState state = state_override_.value_or(S::SchemeStart);
    const bool has_override = state_override_.has_value();
    bool inside_brackets = false;
    const auto size = static_cast<std::ptrdiff_t>(input_.size());

    for (;; ++pointer_) {
        const int c = pointer_ < size
                          ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
                          : kEof;
        switch (state) {
            case S::SchemeStart:
                // "If c is an ASCII alpha, append c, lowercased, to buffer, and set state to
                // scheme state."
                if (is_ascii_alpha(static_cast<char>(c))) {
                    buffer_.push_back(ascii_lower(static_cast<char>(c)));
                    state = S::Scheme;
                } else if (!has_override) {
                    // "Otherwise, if state override is not given, set state to no scheme state
                    // and decrease pointer by 1."
                    state = S::NoScheme;
                    --pointer_;
                } else {
                    // "Otherwise, return failure."
                    return fail("invalid scheme");
                }
                break;

            case S::Scheme:
                // "If c is an ASCII alphanumeric, U+002B (+), U+002D (-), or U+002E (.), append c,
                // lowercased, to buffer."
                if (is_scheme_code_point(c)) {
                    // The whole run at once.
                    std::size_t end = static_cast<std::size_t>(pointer_);
                    while (end < input_.size() &&
                           is_scheme_code_point(static_cast<unsigned char>(input_[end]))) {
                        buffer_.push_back(ascii_lower(input_[end]));
                        ++end;
                    }
                    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
                } else if (c == ':') {
                    // "Otherwise, if c is U+003A (:), then: If state override is given, then: ..."
                    if (has_override) {
                        const bool buffer_special = is_special_scheme(buffer_);
                        // "If url's scheme is a special scheme and buffer is not ... return."
                        if (url_.special_ && !buffer_special) return {};
                        if (!url_.special_ && buffer_special) return {};
                        // "If url includes credentials or has a non-null port, and buffer is
                        // "file", then return."
                        if ((url_.includes_credentials() || url_.port_) && buffer_ == "file")
                            return {};
                        // "If url's scheme is "file" and its host is an empty host, then return."
                        if (url_.scheme_ == "file" && url_.host_ &&
                            url_.host_->kind == HostKind::Empty) {
                            return {};
                        }
                    }
                    // "Set url's scheme to buffer."
                    set_scheme(buffer_);
                    if (has_override) {
                        // "If url's port is url's scheme's default port, then set url's port to
                        // null. Return."
                        if (url_.port_ && url_.port_ == default_port(url_.scheme_))
                            url_.port_.reset();
                        return {};
                    }
                    buffer_.clear();
                    if (url_.scheme_ == "file") {
                        // "If url's scheme is "file", then: ... Set state to file state."
                        state = S::File;
                    } else if (url_.special_ && base_ && base_->scheme_ == url_.scheme_) {
                        // "Otherwise, if url is special, base is non-null, and base's scheme is
                        // url's scheme: set state to special relative or authority state."
                        state = S::SpecialRelativeOrAuthority;
                    } else if (url_.special_) {
                        // "Otherwise, if url is special, set state to special authority slashes
                        // state."
                        state = S::SpecialAuthoritySlashes;
                    } else if (remaining_starts_with("/")) {
                        // "Otherwise, if remaining starts with an U+002F (/), set state to path or
                        // authority state and increase pointer by 1."
                        state = S::PathOrAuthority;
                        ++pointer_;
                    } else {
                        // "Otherwise, set url's path to the empty string and set state to opaque
                        // path state."
                        url_.path_.clear();
                        url_.opaque_path_ = true;
                        state = S::OpaquePath;
                    }
                } else if (!has_override) {
                    // "Otherwise, if state override is not given, set buffer to the empty string,
                    // state to no scheme state, and start over (from the first code point in
                    // input)."
                    buffer_.clear();
                    state = S::NoScheme;
                    pointer_ = -1;
                } else {
                    // "Otherwise, return failure."
                    return fail("invalid scheme");
                }
                break;

            case S::NoScheme:
                // "If base is null, or base has an opaque path and c is not U+0023 (#),
                // ... return failure."
                if (!base_ || (base_->opaque_path_ && c != '#')) {
                    return fail("relative URL without a base");
                }
                if (base_->opaque_path_ && c == '#') {
                    // "Otherwise, if base has an opaque path and c is U+0023 (#), set url's scheme
                    // to base's scheme, url's path to base's path, url's query to base's query,
                    // url's fragment to the empty string, and set state to fragment state."
                    set_scheme(base_->scheme_);
                    url_.path_ = base_->path_;
                    url_.opaque_path_ = true;
                    url_.query_ = base_->query_;
                    url_.fragment_.emplace();
                    state = S::Fragment;
                } else if (base_->scheme_ != "file") {
                    // "Otherwise, if base's scheme is not "file", set state to relative state and
                    // decrease pointer by 1."
                    state = S::Relative;
                    --pointer_;
                } else {
                    // "Otherwise, set state to file state and decrease pointer by 1."
                    state = S::File;
                    --pointer_;
                }
                break;

            case S::SpecialRelativeOrAuthority:
                // "If c is U+002F (/) and remaining starts with U+002F (/), then set state to
                // special authority ignore slashes state and increase pointer by 1."
                if (c == '/' && remaining_starts_with("/")) {
                    state = S::SpecialAuthorityIgnoreSlashes;
                    ++pointer_;
                } else {
                    // "Otherwise, ... set state to relative state and decrease pointer by 1."
                    state = S::Relative;
                    --pointer_;
                }
                break;

            case S::PathOrAuthority:
                // "If c is U+002F (/), then set state to authority state."
                if (c == '/') {
                    state = S::Authority;
                } else {
                    // "Otherwise, set state to path state, and decrease pointer by 1."
                    state = S::Path;
                    --pointer_;
                }
                break;

            case S::Relative:
                // "Set url's scheme to base's scheme."
                set_scheme(base_->scheme_);
                if (c == '/') {
                    // "If c is U+002F (/), then set state to relative slash state."
                    state = S::RelativeSlash;
                } else if (url_.special_ && c == '\\') {
                    // "Otherwise, if url is special and c is U+005C (\), ... set state to
                    // relative slash state."
                    state = S::RelativeSlash;
                } else {
                    // "Otherwise: Set url's username to base's username, ... url's path to a
                    // clone of base's path, and url's query to base's query."
                    copy_authority_from_base();
                    url_.path_ = base_->path_;
                    url_.opaque_path_ = base_->opaque_path_;
                    url_.query_ = base_->query_;
                    if (c == '?') {
                        // "If c is U+003F (?), then set url's query to the empty string, and
                        // state to query state."
                        url_.query_.emplace();
                        state = S::Query;
                    } else if (c == '#') {
                        // "Otherwise, if c is U+0023 (#), set url's fragment to the empty string
                        // and state to fragment state."
                        url_.fragment_.emplace();
                        state = S::Fragment;
                    } else if (c != kEof) {
                        // "Otherwise, if c is not the EOF code point: Set url's query to null.
                        // Shorten url's path. Set state to path state and decrease pointer by 1."
                        url_.query_.reset();
                        url_.shorten_path();
                        state = S::Path;
                        --pointer_;
                    }
                }
                break;

            case S::RelativeSlash:
                if (url_.special_ && (c == '/' || c == '\\')) {
                    // "If url is special and c is U+002F (/) or U+005C (\), then: ... Set state to
                    // special authority ignore slashes state."
                    state = S::SpecialAuthorityIgnoreSlashes;
                } else if (c == '/') {
                    // "Otherwise, if c is U+002F (/), then set state to authority state."
                    state = S::Authority;
                } else {
                    // "Otherwise, set url's username to base's username, ... url's port to base's
                    // port, state to path state, and then, decrease pointer by 1."
                    copy_authority_from_base();
                    state = S::Path;
                    --pointer_;
                }
                break;

            case S::SpecialAuthoritySlashes:
                // "If c is U+002F (/) and remaining starts with U+002F (/), then set state to
                // special authority ignore slashes state and increase pointer by 1."
                if (c == '/' && remaining_starts_with("/")) {
                    state = S::SpecialAuthorityIgnoreSlashes;
                    ++pointer_;
                } else {
                    // "Otherwise, ... set state to special authority ignore slashes state and
                    // decrease pointer by 1."
                    state = S::SpecialAuthorityIgnoreSlashes;
                    --pointer_;
                }
                break;

            case S::SpecialAuthorityIgnoreSlashes:
                // "If c is neither U+002F (/) nor U+005C (\), then set state to authority state
                // and decrease pointer by 1."
                if (c != '/' && c != '\\') {
                    state = S::Authority;
                    --pointer_;
                }
                break;

            case S::Authority: {
                // "If c is U+0040 (@), then: If atSignSeen is true, then prepend "%40" to buffer.
                // Set atSignSeen to true. For each codePoint in buffer: If codePoint is U+003A (:)
                // and passwordTokenSeen is false, then set passwordTokenSeen to true and continue.
                // ... append encodedCodePoints to url's password/username."
                // "Otherwise, if one of the following is true: c is the EOF code point, U+002F
                // (/), U+003F (?), or U+0023 (#); url is special and c is U+005C (\) then: If
                // atSignSeen is true and buffer is the empty string, ... return failure. Decrease
                // pointer by buffer's code point length + 1, set buffer to the empty string, and
                // set state to host state."
                // The state is run in one step over the whole authority: everything before its
                // last "@" is userinfo, and encoding that with the userinfo set turns each
                // earlier "@" into the "%40" the standard prepends, so the result is the same.
                const auto start = static_cast<std::size_t>(pointer_);
                const std::size_t end = find_class(input_, start, component_end_);
                const std::string_view authority = input_.substr(start, end - start);
                const auto at = authority.rfind('@');
                if (at == std::string_view::npos) {
                    state = S::Host;
                    pointer_ = static_cast<std::ptrdiff_t>(start) - 1;
                    break;
                }
                if (at + 1 == authority.size()) return fail("credentials without a host");
                const std::string_view userinfo = authority.substr(0, at);
                const auto colon = userinfo.find(':');
                percent_encode_append(url_.username_, userinfo.substr(0, colon),
                                      EncodeSet::Userinfo);
                if (colon != std::string_view::npos) {
                    percent_encode_append(url_.password_, userinfo.substr(colon + 1),
                                          EncodeSet::Userinfo);
                }
                state = S::Host;
                pointer_ = static_cast<std::ptrdiff_t>(start + at);
                break;
            }

            case S::Host:
            case S::Hostname:
                if (has_override && url_.scheme_ == "file") {
                    // "If state override is given and url's scheme is "file", then decrease
                    // pointer by 1 and set state to file host state."
                    --pointer_;
                    state = S::FileHost;
                } else if (c == ':' && !inside_brackets) {
                    // "Otherwise, if c is U+003A (:) and insideBrackets is false: If buffer is the
                    // empty string, ... return failure."
                    if (host_text_.empty()) return fail("missing host");
                    // "If state override is given and state override is hostname state, then
                    // return failure."
                    if (state_override_ == S::Hostname) return fail("port in a hostname");
                    // "Let host be the result of host parsing buffer with url is not special."
                    auto host = parse_host(host_text_, !url_.special_);
                    if (!host) return std::unexpected(std::move(host).error());
                    url_.host_ = std::move(*host);
                    host_text_ = {};
                    state = S::Port;
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (url_.special_ && c == '\\')) {
                    // "... then decrease pointer by 1, and:"
                    --pointer_;
                    // "If url is special and buffer is the empty string, ... return failure."
                    if (url_.special_ && host_text_.empty()) return fail("missing host");
                    // "Otherwise, if state override is given, buffer is the empty string, and
                    // either url includes credentials or url's port is non-null, return failure."
                    if (has_override && host_text_.empty() &&
                        (url_.includes_credentials() || url_.port_)) {
                        return fail("empty host with credentials or port");
                    }
                    auto host = parse_host(host_text_, !url_.special_);
                    if (!host) return std::unexpected(std::move(host).error());
                    // "Set url's host to host, buffer to the empty string, and state to path
                    // start state. If state override is given, then return."
                    url_.host_ = std::move(*host);
                    host_text_ = {};
                    state = S::PathStart;
                    if (has_override) return {};
                } else {
                    // "If c is U+005B ([), then set insideBrackets to true. If c is U+005D (]),
                    // then set insideBrackets to false. Append c to buffer." Done for the whole
                    // run up to the next character another branch handles.
                    const auto host_end =
                        static_cast<std::uint8_t>(component_end_ | kColon | kBracket);
                    std::size_t end = static_cast<std::size_t>(pointer_);
                    while (true) {
                        end = find_class(input_, end, host_end);
                        if (end == input_.size()) break;
                        const char next = input_[end];
                        if (next == '[') {
                            inside_brackets = true;
                        } else if (next == ']') {
                            inside_brackets = false;
                        } else if (next != ':' || !inside_brackets) {
                            break;
                        }
                        ++end;
                    }
                    // The run is the whole host: every character that stops it leaves this
                    // branch, so the host is read as a view of the input instead of a copy.
                    const auto start = static_cast<std::size_t>(pointer_);
                    host_text_ = input_.substr(start, end - start);
                    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
                }
                break;

            case S::Port:
                // "If c is an ASCII digit, append c to buffer."
                if (is_ascii_digit(static_cast<char>(c))) {
                    buffer_.push_back(static_cast<char>(c));
                } else if (c == kEof || c == '/' || c == '?' || c == '#' ||
                           (url_.special_ && c == '\\') || has_override) {
                    if (!buffer_.empty()) {
                        // "Let port be the mathematical integer value that is represented by buffer
                        // ... If port is not a 16-bit unsigned integer, ... return failure."
                        std::uint32_t port = 0;
                        for (char digit : buffer_) {
                            port = port * 10 + static_cast<std::uint32_t>(digit - '0');
                            if (port > 65535) return fail("port out of range");
                        }
                        // "Set url's port to null, if port is url's scheme's default port;
                        // otherwise to port."
                        const auto value = static_cast<std::uint16_t>(port);
                        if (default_port(url_.scheme_) == value) {
                            url_.port_.reset();
                        } else {
                            url_.port_ = value;
                        }
                        buffer_.clear();
                        // "If state override is given, then return."
                        if (has_override) return {};
                    }
                    // "If state override is given, then return failure."
                    if (has_override) return fail("invalid port");
                    // "Set state to path start state and decrease pointer by 1."
                    state = S::PathStart;
                    --pointer_;
                } else {
                    // "Otherwise, ... return failure."
                    return fail("invalid port");
                }
                break;

            case S::File:
                // "Set url's scheme to "file". Set url's host to the empty string."
                set_scheme("file");
                url_.host_ = Host{};
                if (c == '/' || c == '\\') {
                    // "If c is U+002F (/) or U+005C (\), then: Set state to file slash state."
                    state = S::FileSlash;
                } else if (base_ && base_->scheme_ == "file") {
                    // "Otherwise, if base is non-null and base's scheme is "file": Set url's host
                    // to base's host, url's path to a clone of base's path, and url's query to
                    // base's query."
                    url_.host_ = base_->host_;
                    url_.path_ = base_->path_;
                    url_.opaque_path_ = base_->opaque_path_;
                    url_.query_ = base_->query_;
                    if (c == '?') {
                        url_.query_.emplace();
                        state = S::Query;
                    } else if (c == '#') {
                        url_.fragment_.emplace();
                        state = S::Fragment;
                    } else if (c != kEof) {
                        // "Set url's query to null. If the code point substring from pointer to the
                        // end of input does not start with a Windows drive letter, then shorten
                        // url's path. Otherwise: Set url's path to « »."
                        url_.query_.reset();
                        if (!starts_with_windows_drive_letter(from_pointer())) {
                            url_.shorten_path();
                        } else {
                            url_.path_.clear();
                        }
                        state = S::Path;
                        --pointer_;
                    }
                } else {
                    // "Otherwise, set state to path state, and decrease pointer by 1."
                    state = S::Path;
                    --pointer_;
                }
                break;

            case S::FileSlash:
                if (c == '/' || c == '\\') {
                    // "If c is U+002F (/) or U+005C (\), then: Set state to file host state."
                    state = S::FileHost;
                } else {
                    if (base_ && base_->scheme_ == "file") {
                        // "If base is non-null and base's scheme is "file", then: Set url's host to
                        // base's host."
                        url_.host_ = base_->host_;
                        // "If the code point substring from pointer to the end of input does not
                        // start with a Windows drive letter and base's path[0] is a normalized
                        // Windows drive letter, then append base's path[0] to url's path."
                        const std::string_view first = first_path_segment(*base_);
                        if (!starts_with_windows_drive_letter(from_pointer()) &&
                            !base_->path_.empty() && is_normalized_windows_drive_letter(first)) {
                            url_.path_.push_back('/');
                            url_.path_.append(first);
                        }
                    }
                    // "Set state to path state, and decrease pointer by 1."
                    state = S::Path;
                    --pointer_;
                }
                break;

            case S::FileHost:
                if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    // "... then decrease pointer by 1 and then:"
                    --pointer_;
                    if (!has_override && is_windows_drive_letter(buffer_)) {
                        // "If state override is not given and buffer is a Windows drive letter,
                        // ... set state to path state." (buffer is kept for the path state)
                        state = S::Path;
                    } else if (buffer_.empty()) {
                        // "Otherwise, if buffer is the empty string, then: Set url's host to the
                        // empty string. If state override is given, then return. Set state to path
                        // start state."
                        url_.host_ = Host{};
                        if (has_override) return {};
                        state = S::PathStart;
                    } else {
                        // "Let host be the result of host parsing buffer with url is not special.
                        // ... If host is "localhost", then set host to the empty string."
                        auto host = parse_host(buffer_, !url_.special_);
                        if (!host) return std::unexpected(std::move(host).error());
                        if (host->serialized == "localhost") *host = Host{};
                        url_.host_ = std::move(*host);
                        if (has_override) return {};
                        buffer_.clear();
                        state = S::PathStart;
                    }
                } else {
                    // "Otherwise, append c to buffer."
                    buffer_.push_back(static_cast<char>(c));
                }
                break;

            case S::PathStart:
                if (url_.special_) {
                    // "If url is special, then: Set state to path state. If c is neither U+002F
                    // (/) nor U+005C (\), then decrease pointer by 1."
                    state = S::Path;
                    if (c != '/' && c != '\\') --pointer_;
                } else if (!has_override && c == '?') {
                    // "Otherwise, if state override is not given and c is U+003F (?), set url's
                    // query to the empty string and state to query state."
                    url_.query_.emplace();
                    state = S::Query;
                } else if (!has_override && c == '#') {
                    // "Otherwise, if state override is not given and c is U+0023 (#), set url's
                    // fragment to the empty string and state to fragment state."
                    url_.fragment_.emplace();
                    state = S::Fragment;
                } else if (c != kEof) {
                    // "Otherwise, if c is not the EOF code point: Set state to path state. If c is
                    // not U+002F (/), then decrease pointer by 1."
                    state = S::Path;
                    if (c != '/') --pointer_;
                } else if (has_override && !url_.host_) {
                    // "Otherwise, if state override is given and url's host is null, append the
                    // empty string to url's path."
                    url_.path_.push_back('/');
                }
                break;

            case S::Path:
                // "If one of the following is true: c is the EOF code point or U+002F (/); url is
                // special and c is U+005C (\); state override is not given and c is U+003F (?) or
                // U+0023 (#)"
                if (c == kEof || c == '/' || (url_.special_ && c == '\\') ||
                    (!has_override && (c == '?' || c == '#'))) {
                    const bool slash = c == '/' || (url_.special_ && c == '\\');
                    if (segment_in_path_) {
                        // The segment went straight into the path (see below).
                        segment_in_path_ = false;
                    } else if (is_double_dot_segment(buffer_)) {
                        // "If buffer is a double-dot URL path segment, then: Shorten url's path. If
                        // neither c is U+002F (/), nor url is special and c is U+005C (\), append
                        // the empty string to url's path."
                        url_.shorten_path();
                        if (!slash) url_.path_.push_back('/');
                    } else if (is_single_dot_segment(buffer_) && !slash) {
                        // "Otherwise, if buffer is a single-dot URL path segment and if neither c
                        // is U+002F (/), nor url is special and c is U+005C (\), append the empty
                        // string to url's path."
                        url_.path_.push_back('/');
                    } else if (!is_single_dot_segment(buffer_)) {
                        // "If url's scheme is "file", url's path is empty, and buffer is a Windows
                        // drive letter, then replace the second code point in buffer with U+003A
                        // (:)."
                        if (url_.path_.empty() && is_windows_drive_letter(buffer_) &&
                            url_.scheme_ == "file") {
                            buffer_[1] = ':';
                        }
                        // "Append buffer to url's path."
                        // Growing once to fit the rest of the input saves repeated reallocation.
                        const std::size_t needed = url_.path_.size() + 1 + buffer_.size();
                        if (needed > url_.path_.capacity()) {
                            url_.path_.reserve(
                                needed + input_.size() -
                                static_cast<std::size_t>(pointer_ < size ? pointer_ : size));
                        }
                        url_.path_.push_back('/');
                        url_.path_.append(buffer_);
                    }
                    // "Set buffer to the empty string."
                    buffer_.clear();
                    if (c == '?') {
                        // "If c is U+003F (?), then set url's query to the empty string and state
                        // to query state."
                        url_.query_.emplace();
                        state = S::Query;
                    } else if (c == '#') {
                        // "If c is U+0023 (#), then set url's fragment to the empty string and
                        // state to fragment state."
                        url_.fragment_.emplace();
                        state = S::Fragment;
                    }
                } else {
                    // "UTF-8 percent-encode c using the path percent-encode set and append the
                    // result to buffer." Runs of bytes that stay as they are go in one append.
                    const auto start = static_cast<std::size_t>(pointer_);
                    const std::size_t end = find_class(input_, start + 1, component_end_);
                    const std::string_view raw = input_.substr(start, end - start);
                    // A segment that is not a dot segment and is no drive letter to rewrite
                    // ends up appended to the path as it is encoded, so it is encoded into the
                    // path directly instead of through the buffer. Encoding never makes or
                    // breaks a dot segment ("." and "%" are not in the path set).
                    if (segment_in_path_) {
                        percent_encode_append(url_.path_, raw, EncodeSet::Path);
                    } else if (buffer_.empty() && !is_single_dot_segment(raw) &&
                               !is_double_dot_segment(raw) &&
                               !(url_.path_.empty() && url_.scheme_ == "file")) {
                        const std::size_t needed = url_.path_.size() + 1 + raw.size();
                        if (needed > url_.path_.capacity())
                            url_.path_.reserve(needed + (input_.size() - end));
                        url_.path_.push_back('/');
                        percent_encode_append(url_.path_, raw, EncodeSet::Path);
                        segment_in_path_ = true;
                    } else {
                        percent_encode_append(buffer_, raw, EncodeSet::Path);
                    }
                    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
                }
                break;

            case S::OpaquePath:
                if (c == '?') {
                    // "If c is U+003F (?), then set url's query to the empty string and state to
                    // query state."
                    url_.query_.emplace();
                    state = S::Query;
                } else if (c == '#') {
                    // "Otherwise, if c is U+0023 (#), then set url's fragment to the empty string
                    // and state to fragment state."
                    url_.fragment_.emplace();
                    state = S::Fragment;
                } else if (c == ' ') {
                    // "Otherwise, if c is U+0020 SPACE: If remaining starts with U+003F (?) or
                    // U+0023 (#), then append "%20" to url's path. Otherwise, append U+0020 SPACE
                    // to url's path."
                    if (remaining_starts_with("?") || remaining_starts_with("#")) {
                        url_.path_.append("%20");
                    } else {
                        url_.path_.push_back(' ');
                    }
                } else if (c != kEof) {
                    // "UTF-8 percent-encode c using the C0 control percent-encode set and append
                    // the result to url's path."
                    const auto start = static_cast<std::size_t>(pointer_);
                    std::size_t end = start + 1;
                    while (end < input_.size() && input_[end] != '?' && input_[end] != '#' &&
                           input_[end] != ' ')
                        ++end;
                    percent_encode_append(url_.path_, input_.substr(start, end - start),
                                          EncodeSet::C0Control);
                    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
                }
                break;

            case S::Query: {
                // "If one of the following is true: state override is not given and c is U+0023
                // (#); c is the EOF code point then: ... Percent-encode after encoding, with
                // encoding, buffer, and queryPercentEncodeSet, and append the result to url's
                // query." The encoding is always UTF-8, so the query is encoded as it is read.
                if (c == kEof) break;
                const auto start = static_cast<std::size_t>(pointer_);
                std::size_t end = has_override ? input_.size() : input_.find('#', start);
                if (end == std::string_view::npos) end = input_.size();
                if (!url_.query_) url_.query_.emplace();
                url_.query_->reserve(url_.query_->size() + (end - start));
                percent_encode_append(*url_.query_, input_.substr(start, end - start),
                                      url_.special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
                if (end < input_.size()) {
                    // "If c is U+0023 (#), then set url's fragment to the empty string and state
                    // to fragment state."
                    url_.fragment_.emplace();
                    state = S::Fragment;
                    pointer_ = static_cast<std::ptrdiff_t>(end);
                } else {
                    pointer_ = size - 1;
                }
                break;
            }

            case S::Fragment:
                // "If c is not the EOF code point, then: ... UTF-8 percent-encode c using the
                // fragment percent-encode set and append the result to url's fragment."
                if (c != kEof) {
                    if (!url_.fragment_) url_.fragment_.emplace();
                    percent_encode_append(*url_.fragment_, from_pointer(), EncodeSet::Fragment);
                    pointer_ = size - 1;
                }
                break;
        }

        if (pointer_ >= size) break;
    }
    return {};
}

namespace {

// Brings the input to what the state machine reads: scalar values (bad UTF-8 replaced) with
// every ASCII tab or newline removed. Most input needs neither, and is returned as it is.
std::string_view clean_input(std::string_view input, std::string& storage) {
    // One table lookup per byte: bit 0 for non-ASCII, bit 1 for a tab or newline.
    static constexpr auto kKinds = [] {
        std::array<std::uint8_t, 256> table{};
        for (unsigned b = 0x80; b < 256; ++b) table[b] = 1;
        table['\t'] = table['\n'] = table['\r'] = 2;
        return table;
    }();
    unsigned kinds = 0;
    for (char ch : input) kinds |= kKinds[static_cast<unsigned char>(ch)];
    const bool non_ascii = (kinds & 1U) != 0;
    const bool tab_or_newline = (kinds & 2U) != 0;
    if (non_ascii && !is_valid_utf8(input)) {
        storage = replace_invalid_utf8(input);
        input = storage;
    }
    // "If input contains any ASCII tab or newline, ... Remove all ASCII tab or newline from
    // input."
    if (tab_or_newline) {
        std::string stripped;
        stripped.reserve(input.size());
        for (char ch : input) {
            if (!is_tab_or_newline(ch)) stripped.push_back(ch);
        }
        storage = std::move(stripped);
        input = storage;
    }
    return input;
}

}  // namespace

Result<Url> parse_url(std::string_view raw_input, const Url* base) {
    // "If input contains any leading or trailing C0 control or space, ... Remove any leading
    // and trailing C0 control or space from input."
    std::size_t begin = 0;
    std::size_t end = raw_input.size();
    while (begin < end && is_c0_control_or_space(raw_input[begin])) ++begin;
    while (end > begin && is_c0_control_or_space(raw_input[end - 1])) --end;
    std::string storage;
    const std::string_view input = clean_input(raw_input.substr(begin, end - begin), storage);

    // One return object, so that it is built in place rather than moved out.
    Result<Url> url{std::in_place};
    auto result = UrlParser(input, base, *url, std::nullopt).run();
    if (!result) url = std::unexpected(std::move(result).error());
    return url;
}

Result<void> parse_url_with_override(std::string_view raw_input, Url& url,
                                     UrlParserState state_override) {
    std::string storage;
    const std::string_view input = clean_input(raw_input, storage);
    UrlParser parser(input, nullptr, url, state_override);
    return parser.run();
}

}  // namespace weft
