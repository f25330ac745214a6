/*
 * Parses a URL pattern string into a list of parts. It tokenises the input strictly, then walks
 * the tokens with one cursor, collecting literal characters in a pending buffer that is encoded
 * and flushed as a fixed-text part before each group part and at the end. Named groups, regexps,
 * wildcards and "{...}" groups go through add_part, which picks the part type, gives unnamed
 * groups numeric names and rejects duplicate names. Every stored text (fixed text, prefix, suffix)
 * first passes through the encoding callback, and any callback failure aborts the parse with its
 * error.
 */
#include "weft/url_pattern/pattern_parser.hpp"

#include <optional>

#include "weft/url_pattern/regexp_generator.hpp"
#include "weft/url_pattern/tokenizer.hpp"

namespace weft::url_pattern_detail {

// Lazily matches one or more characters other than the delimiter: "[^" + the delimiter escaped by
// escape_regexp_string + "]+?".
std::string segment_wildcard_regexp(const PatternOptions& options) {
    std::string result = "[^";
    result += escape_regexp_string(options.delimiter_code_point);
    result += "]+?";
    return result;
}

// PartModifier::none maps to an empty string, so the result can be appended unconditionally.
std::string_view modifier_to_string(PartModifier modifier) noexcept {
    switch (modifier) {
        case PartModifier::zero_or_more:
            return "*";
        case PartModifier::optional:
            return "?";
        case PartModifier::one_or_more:
            return "+";
        case PartModifier::none:
            break;
    }
    return "";
}

namespace {

class PatternParser {
  public:
    PatternParser(const PatternOptions& options, EncodingCallback callback)
        : options_(options),
          encoding_callback_(callback),
          segment_wildcard_regexp_(segment_wildcard_regexp(options)) {}

    Result<PartList> run(std::string_view input);

  private:
    // Advances only when the current token has the wanted type. The caller must keep index_ within
    // tokens_, and the returned pointer refers into tokens_.
    const Token* try_consume(TokenType type) {
        const Token& next = tokens_[index_];
        if (next.type != type) {
            return nullptr;
        }
        ++index_;
        return &next;
    }

    // An asterisk read at this point is the "*" modifier of the preceding group, not a wildcard.
    const Token* try_consume_modifier() {
        if (const Token* token = try_consume(TokenType::other_modifier)) {
            return token;
        }
        return try_consume(TokenType::asterisk);
    }

    // An asterisk counts as a full wildcard only when no name preceded it; after a name it is left
    // to be read as a modifier, so ":foo*" is group foo repeated zero or more times, while a lone
    // "*" is a wildcard.
    const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
        const Token* token = try_consume(TokenType::regexp);
        if (name_token == nullptr && token == nullptr) {
            token = try_consume(TokenType::asterisk);
        }
        return token;
    }

    // Concatenates a run of plain and escaped characters, giving the prefix or suffix text inside
    // "{...}".
    std::string consume_text() {
        std::string result;
        while (true) {
            const Token* token = try_consume(TokenType::character);
            if (token == nullptr) {
                token = try_consume(TokenType::escaped_character);
            }
            if (token == nullptr) {
                break;
            }
            result += token->value;
        }
        return result;
    }

    // The buffer is cleared only after encoding succeeds; an empty buffer adds no part.
    Result<void> maybe_add_part_from_pending_fixed_value() {
        if (pending_fixed_value_.empty()) {
            return {};
        }
        auto encoded = encoding_callback_(pending_fixed_value_);
        if (!encoded) {
            return std::unexpected(encoded.error());
        }
        pending_fixed_value_.clear();
        Part part;
        part.type = PartType::fixed_text;
        part.value = std::move(*encoded);
        parts_.push_back(std::move(part));
        return {};
    }

    // Linear scan over earlier parts. Group names are never empty, because nameless groups receive
    // numeric names.
    [[nodiscard]] bool is_duplicate_name(std::string_view name) const {
        for (const Part& part : parts_) {
            if (part.name == name) {
                return true;
            }
        }
        return false;
    }

    Result<void> add_part(std::string_view prefix, const Token* name_token,
                          const Token* regexp_or_wildcard_token, std::string_view suffix,
                          const Token* modifier_token);

    const PatternOptions& options_;
    EncodingCallback encoding_callback_;
    std::string segment_wildcard_regexp_;
    std::vector<Token> tokens_;
    PartList parts_;
    std::string pending_fixed_value_;
    std::size_t index_ = 0;
    std::size_t next_numeric_name_ = 0;
};

// Modifier token values other than "?", "*" and "+" leave the part unmodified.
Result<void> PatternParser::add_part(std::string_view prefix, const Token* name_token,
                                     const Token* regexp_or_wildcard_token, std::string_view suffix,
                                     const Token* modifier_token) {
    PartModifier modifier = PartModifier::none;
    if (modifier_token != nullptr) {
        if (modifier_token->value == "?") {
            modifier = PartModifier::optional;
        } else if (modifier_token->value == "*") {
            modifier = PartModifier::zero_or_more;
        } else if (modifier_token->value == "+") {
            modifier = PartModifier::one_or_more;
        }
    }
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr &&
        modifier == PartModifier::none) {
        // A "{foo}" group: plain text that joins whatever text surrounds it.
        pending_fixed_value_ += prefix;
        return {};
    }
    // Flushes earlier literal text first so the parts keep the pattern's order.
    if (auto added = maybe_add_part_from_pending_fixed_value(); !added) {
        return added;
    }
    if (name_token == nullptr && regexp_or_wildcard_token == nullptr) {
        // "{foo}?": the modifier keeps the text apart from its neighbours.
        if (prefix.empty()) {
            // An empty group with a modifier, such as "{}?", adds no part.
            return {};
        }
        auto encoded = encoding_callback_(prefix);
        if (!encoded) {
            return std::unexpected(encoded.error());
        }
        Part part;
        part.type = PartType::fixed_text;
        part.value = std::move(*encoded);
        part.modifier = modifier;
        parts_.push_back(std::move(part));
        return {};
    }
    std::string regexp_value;
    // With no regexp or wildcard token, a named group like ":id" matches one segment; an asterisk
    // gives the full wildcard, and otherwise the regexp text is taken as written.
    if (regexp_or_wildcard_token == nullptr) {
        regexp_value = segment_wildcard_regexp_;
    } else if (regexp_or_wildcard_token->type == TokenType::asterisk) {
        regexp_value = full_wildcard_regexp_value;
    } else {
        regexp_value = regexp_or_wildcard_token->value;
    }
    PartType type = PartType::regexp;
    // An explicit regexp equal to a wildcard's is that wildcard, for matching and printing.
    if (regexp_value == segment_wildcard_regexp_) {
        type = PartType::segment_wildcard;
        regexp_value.clear();
    } else if (regexp_value == full_wildcard_regexp_value) {
        type = PartType::full_wildcard;
        regexp_value.clear();
    }
    std::string name;
    if (name_token != nullptr) {
        name = name_token->value;
    } else if (regexp_or_wildcard_token != nullptr) {
        name = std::to_string(next_numeric_name_);
        ++next_numeric_name_;
    }
    if (is_duplicate_name(name)) {
        return fail("duplicate group name '" + name + "' in pattern");
    }
    // Prefix and suffix are encoded separately, and either failure aborts the part.
    auto encoded_prefix = encoding_callback_(prefix);
    if (!encoded_prefix) {
        return std::unexpected(encoded_prefix.error());
    }
    auto encoded_suffix = encoding_callback_(suffix);
    if (!encoded_suffix) {
        return std::unexpected(encoded_suffix.error());
    }
    Part part;
    part.type = type;
    part.value = std::move(regexp_value);
    part.modifier = modifier;
    part.name = std::move(name);
    part.prefix = std::move(*encoded_prefix);
    part.suffix = std::move(*encoded_suffix);
    parts_.push_back(std::move(part));
    return {};
}

Result<PartList> PatternParser::run(std::string_view input) {
    // Strict tokenising makes malformed input fail here with the tokenizer's error.
    auto tokens = tokenize(input, TokenizePolicy::strict);
    if (!tokens) {
        return std::unexpected(tokens.error());
    }
    tokens_ = std::move(*tokens);
    while (index_ < tokens_.size()) {
        // Tries the shape char, name, regexp-or-wildcard, so "/:id" reads as prefix "/" and name
        // "id".
        const Token* char_token = try_consume(TokenType::character);
        const Token* name_token = try_consume(TokenType::name);
        const Token* regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
        if (name_token != nullptr || regexp_or_wildcard_token != nullptr) {
            std::string_view prefix;
            if (char_token != nullptr) {
                prefix = char_token->value;
            }
            // Only a character equal to the configured prefix code point stays as the group's
            // prefix. Any other character joins the pending text, so in "a:id" the "a" becomes
            // fixed text and the group has an empty prefix.
            if (!prefix.empty() && prefix != options_.prefix_code_point) {
                pending_fixed_value_ += prefix;
                prefix = {};
            }
            if (auto added = maybe_add_part_from_pending_fixed_value(); !added) {
                return std::unexpected(added.error());
            }
            const Token* modifier_token = try_consume_modifier();
            if (auto added =
                    add_part(prefix, name_token, regexp_or_wildcard_token, "", modifier_token);
                !added) {
                return std::unexpected(added.error());
            }
            continue;
        }
        // A character not followed by a group is plain literal text.
        const Token* fixed_token = char_token;
        if (fixed_token == nullptr) {
            fixed_token = try_consume(TokenType::escaped_character);
        }
        if (fixed_token != nullptr) {
            pending_fixed_value_ += fixed_token->value;
            continue;
        }
        // A "{...}" group: optional text, an optional name, an optional regexp or wildcard,
        // optional text, then "}" and an optional modifier.
        if (try_consume(TokenType::open) != nullptr) {
            const std::string prefix = consume_text();
            name_token = try_consume(TokenType::name);
            regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
            const std::string suffix = consume_text();
            if (try_consume(TokenType::close) == nullptr) {
                return fail("pattern group is not closed");
            }
            const Token* modifier_token = try_consume_modifier();
            if (auto added =
                    add_part(prefix, name_token, regexp_or_wildcard_token, suffix, modifier_token);
                !added) {
                return std::unexpected(added.error());
            }
            continue;
        }
        // Flushes pending text before the end check, so trailing literal text becomes the last
        // part.
        if (auto added = maybe_add_part_from_pending_fixed_value(); !added) {
            return std::unexpected(added.error());
        }
        // Any other token here, such as a stray "}" or modifier, is an error.
        if (try_consume(TokenType::end) == nullptr) {
            return fail("unexpected character in pattern");
        }
    }
    return std::move(parts_);
}

}  // namespace

Result<PartList> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                      EncodingCallback encoding_callback) {
    // Each call uses a fresh parser, so cursor, parts and numeric names start over.
    return PatternParser(options, encoding_callback).run(input);
}

}  // namespace weft::url_pattern_detail
