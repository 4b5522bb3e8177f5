// catalogue/search_tokenizer.h: splits a typed search text into tokens.
//
// A token is an optional key (the word before ':', "tag" for '#', "@" for
// '@') and a value word, with the operators that stood before it: '-' or '!'
// (negated; a '-' right after a key's ':' and before a digit or '.' is the
// value's sign instead), '~' (approximate), '<', '>', '=' (comparisons), '|' or "or"
// (join with or), '&' or "and" (join with and), '(' (groups opened before
// it) and ')' (groups closed after it). Quotes keep blanks and operators
// inside a word. Any byte sequence tokenizes; nothing is read past the end
// of the text. A tokenizer is a short-lived value of one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace te {

// How a term joins the terms before it.
inline constexpr std::int32_t join_and = 0;       // '&' or "and"
inline constexpr std::int32_t join_or = 1;        // '|' or "or"
inline constexpr std::int32_t join_implicit = 2;  // nothing given: and

struct search_token {
    bool positive = true;      // false after '-' or '!'
    bool approximate = false;  // '~'
    std::int32_t join = join_implicit;
    bool less = false;     // '<'
    bool greater = false;  // '>'
    bool equal = false;    // '='
    std::int32_t open = 0;   // '(' before the token
    std::int32_t close = 0;  // ')' after the token
    bool quoted = false;     // a quote opened inside the word after its first byte
    std::string key;
    std::string value;  // never empty in a tokenized list
};

class search_tokenizer {
public:
    // The tokens of `text`, in order. Never fails: unbalanced quotes end
    // with the text, stray operators attach to the next word or vanish.
    std::vector<search_token> tokenize(std::string_view text);

private:
    enum class state { between_words, in_word, in_quotes };

    // Ends the word being collected: "or"/"and" before a keyless word set the
    // join, any other word becomes the value; a token with a value is
    // appended and a fresh token starts.
    void flush_word();
    void read_between_words(char c);
    // True when the '-' being read follows a key's ':' directly and a digit
    // or '.' follows it: the sign of a value ("x:-33.9"), not a negation.
    [[nodiscard]] bool starts_negative_number() const;
    void read_in_word(char c);

    std::vector<search_token> m_tokens;
    search_token m_token;
    std::string m_word;
    state m_state = state::between_words;
    char m_quote = 0;
    char m_previous = 0;  // the byte read before the current one, 0 at the start
    char m_next = 0;      // the byte after the current one, 0 at the end
};

}  // namespace te
