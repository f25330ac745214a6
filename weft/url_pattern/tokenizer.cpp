/*
 * Splits a pattern string into tokens in one forward pass. A private Tokenizer holds the cursor:
 * index_ marks where the current token began, and next_index_ and code_point_ hold the code point
 * just decoded. run dispatches on that code point, scanning names inline and handing "(" to
 * scan_regexp. Errors go through process_error, which either stops the pass for the strict policy
 * or records an invalid_character token and moves on. tokenize builds a fresh Tokenizer for each
 * call, and run moves the token list out at the end.
 */
#include "weft/url_pattern/tokenizer.hpp"

#include "weft/url_pattern/unicode_text.hpp"

namespace weft::url_pattern_detail {

namespace {

class Tokenizer {
  public:
    Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

    Result<std::vector<Token>> run();

  private:
    void get_next_code_point() {
        const DecodedCodePoint decoded = decode_utf8(input_, next_index_);
        code_point_ = decoded.code_point;
        next_index_ += decoded.length;
    }

    void seek_and_get_next_code_point(std::size_t at) {
        next_index_ = at;
        get_next_code_point();
    }

    // Every token is stamped with index_, where its scan began, even when its value starts later:
    // a name token sits at its ":" and a regexp token at its "(". Then index_ jumps to
    // next_position.
    void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                   std::size_t value_length) {
        tokens_.push_back(Token{type, index_, input_.substr(value_position, value_length)});
        index_ = next_position;
    }

    void add_token_with_default_length(TokenType type, std::size_t next_position,
                                       std::size_t value_position) {
        add_token(type, next_position, value_position, next_position - value_position);
    }

    void add_token_with_default_position_and_length(TokenType type) {
        add_token_with_default_length(type, next_index_, index_);
    }

    // Returns false when the strict policy turns the error into a failure.
    [[nodiscard]] bool process_error(std::size_t next_position, std::size_t value_position) {
        if (policy_ == TokenizePolicy::strict) {
            return false;
        }
        add_token_with_default_length(TokenType::invalid_character, next_position, value_position);
        return true;
    }

    enum class Scan { added, recovered, failed };

    // Scans a "(...)" group whose "(" is at index_.
    [[nodiscard]] Scan scan_regexp();

    std::string_view input_;
    TokenizePolicy policy_;
    std::vector<Token> tokens_;
    // index_ and next_index_ differ while a token is being read or looked ahead into; code_point_
    // is the code point ending at next_index_.
    std::size_t index_ = 0;
    std::size_t next_index_ = 0;
    char32_t code_point_ = 0;
};

[[nodiscard]] std::unexpected<Error> tokenize_error(std::size_t at) {
    return fail("invalid pattern syntax at offset " + std::to_string(at));
}

// Accepts only ASCII contents and forbids a leading "?". Every nested "(" must be followed by "?",
// and every backslash by an ASCII character. Parentheses are balanced by depth. On any error the
// invalid_character token covers only the "(", so lenient tokenizing resumes just inside it.
Tokenizer::Scan Tokenizer::scan_regexp() {
    auto regexp_error = [this](std::size_t start) {
        return process_error(start, index_) ? Scan::recovered : Scan::failed;
    };
    std::size_t depth = 1;
    std::size_t regexp_position = next_index_;
    const std::size_t regexp_start = regexp_position;
    const std::size_t length = input_.size();
    while (regexp_position < length) {
        seek_and_get_next_code_point(regexp_position);
        if (code_point_ >= 0x80U) {
            return regexp_error(regexp_start);
        }
        if (regexp_position == regexp_start && code_point_ == U'?') {
            return regexp_error(regexp_start);
        }
        if (code_point_ == U'\\') {
            if (regexp_position == length - 1) {
                return regexp_error(regexp_start);
            }
            get_next_code_point();
            if (code_point_ >= 0x80U) {
                return regexp_error(regexp_start);
            }
            regexp_position = next_index_;
            continue;
        }
        if (code_point_ == U')') {
            --depth;
            if (depth == 0) {
                regexp_position = next_index_;
                break;
            }
        } else if (code_point_ == U'(') {
            ++depth;
            if (regexp_position == length - 1) {
                return regexp_error(regexp_start);
            }
            const std::size_t temporary_position = next_index_;
            get_next_code_point();
            if (code_point_ != U'?') {
                return regexp_error(regexp_start);
            }
            // The "?" is only peeked at; rewinding leaves it to be scanned as an ordinary
            // character on the next step.
            next_index_ = temporary_position;
        }
        regexp_position = next_index_;
    }
    if (depth != 0) {
        return regexp_error(regexp_start);
    }
    // Subtracting one drops the closing ")". For "(a)" at offset 0, regexp_start is 1 and the loop
    // stops at 3, so the value is "a" with length 1.
    const std::size_t regexp_length = regexp_position - regexp_start - 1;
    if (regexp_length == 0) {
        return regexp_error(regexp_start);
    }
    add_token(TokenType::regexp, regexp_position, regexp_start, regexp_length);
    return Scan::added;
}

Result<std::vector<Token>> Tokenizer::run() {
    const std::size_t length = input_.size();
    while (index_ < length) {
        seek_and_get_next_code_point(index_);
        switch (code_point_) {
            case U'*':
                add_token_with_default_position_and_length(TokenType::asterisk);
                continue;
            case U'+':
            case U'?':
                add_token_with_default_position_and_length(TokenType::other_modifier);
                continue;
            case U'\\': {
                // A backslash as the last byte escapes nothing; the error token covers the
                // backslash alone.
                if (index_ == length - 1) {
                    if (!process_error(next_index_, index_)) {
                        return tokenize_error(index_);
                    }
                    continue;
                }
                const std::size_t escaped_index = next_index_;
                get_next_code_point();
                // The token's value is the escaped code point only, without its backslash.
                add_token_with_default_length(TokenType::escaped_character, next_index_,
                                              escaped_index);
                continue;
            }
            case U'{':
                add_token_with_default_position_and_length(TokenType::open);
                continue;
            case U'}':
                add_token_with_default_position_and_length(TokenType::close);
                continue;
            case U':': {
                std::size_t name_position = next_index_;
                const std::size_t name_start = name_position;
                while (name_position < length) {
                    seek_and_get_next_code_point(name_position);
                    const bool first = name_position == name_start;
                    const bool valid =
                        first ? is_identifier_start(code_point_) : is_identifier_part(code_point_);
                    if (!valid) {
                        break;
                    }
                    name_position = next_index_;
                }
                // If no identifier code point follows the ":", there is no name, and the error
                // token is the lone ":".
                if (name_position <= name_start) {
                    if (!process_error(name_start, index_)) {
                        return tokenize_error(index_);
                    }
                    continue;
                }
                add_token_with_default_length(TokenType::name, name_position, name_start);
                continue;
            }
            case U'(': {
                const std::size_t at = index_;
                if (scan_regexp() == Scan::failed) {
                    return tokenize_error(at);
                }
                continue;
            }
            // Any other code point, multibyte ones included, is one character token spanning all
            // of its bytes.
            default:
                add_token_with_default_position_and_length(TokenType::character);
                continue;
        }
    }
    // The final end token has an empty value at offset input.size().
    add_token_with_default_length(TokenType::end, index_, index_);
    return std::move(tokens_);
}

}  // namespace

Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
    return Tokenizer(input, policy).run();
}

}  // namespace weft::url_pattern_detail
