/*
 * Splits a constructor string into per-component pattern strings by walking its lenient tokens
 * with a state machine. run advances token_index_ by token_increment_ each round. change_state
 * saves the text from component_start_ up to the current token into the field of the state being
 * left, fills empty defaults for components that were jumped over, and moves component_start_ past
 * the separator. rewind goes back to component_start_ so that the same tokens are read again under
 * a state chosen later, as when an authority turns out to hold "@". Tokens inside "{...}" never
 * end a component.
 */
#include "weft/url_pattern/constructor_string_parser.hpp"

#include <vector>

#include "weft/url_pattern/canonicalize.hpp"
#include "weft/url_pattern/component.hpp"
#include "weft/url_pattern/tokenizer.hpp"

namespace weft::url_pattern_detail {

namespace {

enum class State {
    init,
    protocol,
    authority,
    username,
    password,
    hostname,
    port,
    pathname,
    search,
    hash,
    done,
};

class ConstructorStringParser {
  public:
    ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
        : input_(input), tokens_(std::move(tokens)) {}

    Result<UrlPatternInit> run();

  private:
    // States without a component of their own give nullptr, so leaving init or authority stores
    // nothing.
    std::optional<std::string>* field(State state) {
        switch (state) {
            case State::protocol:
                return &result_.protocol;
            case State::username:
                return &result_.username;
            case State::password:
                return &result_.password;
            case State::hostname:
                return &result_.hostname;
            case State::port:
                return &result_.port;
            case State::pathname:
                return &result_.pathname;
            case State::search:
                return &result_.search;
            case State::hash:
                return &result_.hash;
            case State::init:
            case State::authority:
            case State::done:
                break;
        }
        return nullptr;
    }

    void change_state(State new_state, std::size_t skip);

    // With token_increment_ at 0, the increment at the end of run's round leaves the index on
    // component_start_, so that token is read again.
    void rewind() {
        token_index_ = component_start_;
        token_increment_ = 0;
    }

    void rewind_and_set_state(State state) {
        rewind();
        state_ = state;
    }

    // Indexes past the end yield the last token, so lookahead such as token_index_ + 2 needs no
    // bounds check.
    [[nodiscard]] const Token& safe_token(std::size_t index) const {
        if (index < tokens_.size()) {
            return tokens_[index];
        }
        return tokens_.back();
    }

    [[nodiscard]] bool is_non_special_pattern_char(std::size_t index,
                                                   std::string_view value) const {
        const Token& token = safe_token(index);
        if (token.value != value) {
            return false;
        }
        // Tokens of other types never count, even when their value equals the separator.
        return token.type == TokenType::character || token.type == TokenType::escaped_character ||
               token.type == TokenType::invalid_character;
    }

    [[nodiscard]] bool is_here(std::string_view value) const {
        return is_non_special_pattern_char(token_index_, value);
    }

    [[nodiscard]] bool next_is_authority_slashes() const {
        return is_non_special_pattern_char(token_index_ + 1, "/") &&
               is_non_special_pattern_char(token_index_ + 2, "/");
    }

    [[nodiscard]] bool is_search_prefix() const {
        if (is_here("?")) {
            return true;
        }
        // A "?" token of another type, that is a modifier, still starts the search when it opens
        // the input or follows something it cannot modify. "/foo?" therefore splits at "?", but in
        // "/:id?" the "?" stays with ":id".
        if (tokens_[token_index_].value != "?") {
            return false;
        }
        if (token_index_ == 0) {
            return true;
        }
        // A "?" after a group is that group's modifier.
        const TokenType previous = safe_token(token_index_ - 1).type;
        return previous != TokenType::name && previous != TokenType::regexp &&
               previous != TokenType::close && previous != TokenType::asterisk;
    }

    [[nodiscard]] std::string make_component_string() const {
        const Token& token = tokens_[token_index_];
        const std::size_t start = safe_token(component_start_).index;
        return std::string(input_.substr(start, token.index - start));
    }

    Result<void> compute_protocol_matches_special_scheme();

    std::string_view input_;
    std::vector<Token> tokens_;
    UrlPatternInit result_;
    std::size_t component_start_ = 0;
    std::size_t token_index_ = 0;
    std::size_t token_increment_ = 1;
    std::size_t group_depth_ = 0;
    std::ptrdiff_t hostname_ipv6_bracket_depth_ = 0;
    bool protocol_matches_special_scheme_ = false;
    State state_ = State::init;
};

void ConstructorStringParser::change_state(State new_state, std::size_t skip) {
    if (auto* target = field(state_)) {
        *target = make_component_string();
    }
    if (state_ != State::init && new_state != State::done) {
        const bool from_before_host = state_ == State::protocol || state_ == State::authority ||
                                      state_ == State::username || state_ == State::password;
        const bool from_before_path =
            from_before_host || state_ == State::hostname || state_ == State::port;
        // For "data:text", leaving protocol for pathname sets hostname to "", and the end of run
        // then sets port to "" as well.
        if (from_before_host &&
            (new_state == State::port || new_state == State::pathname ||
             new_state == State::search || new_state == State::hash) &&
            !result_.hostname) {
            result_.hostname = std::string();
        }
        if (from_before_path && (new_state == State::search || new_state == State::hash) &&
            !result_.pathname) {
            result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
        }
        if ((from_before_path || state_ == State::pathname) && new_state == State::hash &&
            !result_.search) {
            result_.search = std::string();
        }
    }
    state_ = new_state;
    // skip passes over the separator tokens: 1 for ":", "@", "?" or "#", 3 for "://", and 0 where
    // the separator, like "/", belongs to the next component.
    token_index_ += skip;
    component_start_ = token_index_;
    // token_index_ already points at the new component's first token, so the increment at the end
    // of the round must not move it.
    token_increment_ = 0;
}

Result<void> ConstructorStringParser::compute_protocol_matches_special_scheme() {
    const std::string protocol = make_component_string();
    auto component = Component::compile(protocol, canonicalize_protocol, default_options);
    if (!component) {
        return std::unexpected(component.error());
    }
    if (matches_special_scheme(*component)) {
        protocol_matches_special_scheme_ = true;
    }
    return {};
}

Result<UrlPatternInit> ConstructorStringParser::run() {
    while (token_index_ < tokens_.size()) {
        token_increment_ = 1;
        const Token& token = tokens_[token_index_];
        if (token.type == TokenType::end) {
            if (state_ == State::init) {
                // No protocol terminator: a relative pattern, starting with whichever
                // component its first character introduces.
                rewind();
                // At the end without a protocol, the whole input is read again. "/foo?x" rewinds
                // to its first token, which starts the pathname, and the pathname state later
                // splits at "?".
                if (is_here("#")) {
                    change_state(State::hash, 1);
                } else if (is_search_prefix()) {
                    change_state(State::search, 1);
                } else {
                    change_state(State::pathname, 0);
                }
                token_index_ += token_increment_;
                continue;
            }
            if (state_ == State::authority) {
                // No "@": the authority is all host.
                rewind_and_set_state(State::hostname);
                token_index_ += token_increment_;
                continue;
            }
            // Any other state at the end stores the final component; entering done adds no
            // defaults.
            change_state(State::done, 0);
            break;
        }
        if (token.type == TokenType::open) {
            // A component boundary never lies inside "{...}".
            ++group_depth_;
            token_index_ += token_increment_;
            continue;
        }
        // Inside a group only the close token is examined. Once the depth drops, that close token
        // still goes through the state switch, where no state treats it as a separator.
        if (group_depth_ > 0) {
            if (token.type == TokenType::close) {
                --group_depth_;
            } else {
                token_index_ += token_increment_;
                continue;
            }
        }
        switch (state_) {
            case State::init:
                // The first ":" outside a group marks a protocol. Rewinding lets the protocol
                // state read from the first token and stop at that same ":".
                if (is_here(":")) {
                    rewind_and_set_state(State::protocol);
                }
                break;
            case State::protocol:
                if (is_here(":")) {
                    // The protocol text is compiled as a pattern so that forms such as "http{s}?"
                    // count as special; a protocol that fails to compile fails the whole parse.
                    if (auto computed = compute_protocol_matches_special_scheme(); !computed) {
                        return std::unexpected(computed.error());
                    }
                    State next_state = State::pathname;
                    std::size_t skip = 1;
                    // "://" leads to the authority with all three tokens skipped. A special
                    // protocol without slashes, as in "https:a.example", still goes to the
                    // authority, and anything else, like "data:text", goes straight to the
                    // pathname.
                    if (next_is_authority_slashes()) {
                        next_state = State::authority;
                        skip = 3;
                    } else if (protocol_matches_special_scheme_) {
                        next_state = State::authority;
                    }
                    change_state(next_state, skip);
                }
                break;
            case State::authority:
                // The authority state only looks for its end. An "@" means there is user info, so
                // the same tokens are read again as username; a "/", "?" or "#" met first means
                // the authority is all host.
                if (is_here("@")) {
                    rewind_and_set_state(State::username);
                } else if (is_here("/") || is_search_prefix() || is_here("#")) {
                    rewind_and_set_state(State::hostname);
                }
                break;
            case State::username:
                if (is_here(":")) {
                    change_state(State::password, 1);
                } else if (is_here("@")) {
                    change_state(State::hostname, 1);
                }
                break;
            case State::password:
                if (is_here("@")) {
                    change_state(State::hostname, 1);
                }
                break;
            case State::hostname:
                // Brackets are counted so that colons inside an IPv6 literal are not taken as the
                // port separator: in "[::1]:8080" only the last ":" is at depth 0.
                if (is_here("[")) {
                    ++hostname_ipv6_bracket_depth_;
                } else if (is_here("]")) {
                    --hostname_ipv6_bracket_depth_;
                } else if (is_here(":") && hostname_ipv6_bracket_depth_ == 0) {
                    change_state(State::port, 1);
                } else if (is_here("/")) {
                    // The "/" is kept, with skip 0, because it is the first character of the
                    // pathname.
                    change_state(State::pathname, 0);
                } else if (is_search_prefix()) {
                    change_state(State::search, 1);
                } else if (is_here("#")) {
                    change_state(State::hash, 1);
                }
                break;
            case State::port:
                if (is_here("/")) {
                    change_state(State::pathname, 0);
                } else if (is_search_prefix()) {
                    change_state(State::search, 1);
                } else if (is_here("#")) {
                    change_state(State::hash, 1);
                }
                break;
            case State::pathname:
                if (is_search_prefix()) {
                    change_state(State::search, 1);
                } else if (is_here("#")) {
                    change_state(State::hash, 1);
                }
                break;
            case State::search:
                if (is_here("#")) {
                    change_state(State::hash, 1);
                }
                break;
            case State::hash:
            case State::done:
                break;
        }
        token_index_ += token_increment_;
    }
    if (result_.hostname && !result_.port) {
        // No port in a pattern with a host means the default port, not any port.
        result_.port = std::string();
    }
    return std::move(result_);
}

}  // namespace

Result<UrlPatternInit> parse_constructor_string(std::string_view input) {
    // Lenient tokenizing is used, and its invalid_character tokens are read like plain characters
    // by is_non_special_pattern_char.
    auto tokens = tokenize(input, TokenizePolicy::lenient);
    if (!tokens) {
        return std::unexpected(tokens.error());
    }
    return ConstructorStringParser(input, std::move(*tokens)).run();
}

}  // namespace weft::url_pattern_detail
