// catalogue/search_tokenizer.cpp: the three-state reader of search texts.
#include "catalogue/search_tokenizer.h"

#include "foundation/text.h"

#include <algorithm>

namespace te {
namespace {

// The bytes the C library calls white space in its "C" locale.
bool is_white_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Digits with colons between them: a time or duration such as "1:02:05".
bool is_clock_text(const std::string& word)
{
    // This is also true for an empty word, but read_in_word asks only once a word has its first
    // character.
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ':'; });
}

}  // namespace

std::vector<search_token> search_tokenizer::tokenize(std::string_view text)
{
    // All state is reset, so one tokenizer can read several texts, and m_tokens is usable again
    // after having been moved out.
    m_tokens.clear();
    m_token = search_token{};
    m_word.clear();
    m_state = state::between_words;
    m_quote = 0;
    m_previous = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        m_next = at + 1 < text.size() ? text[at + 1] : '\0';
        switch (m_state) {
        case state::in_quotes:
            // Only the quote character that opened the text ends it; operators, blanks and the
            // other quote are kept as they are. The word stays pending, so a ':' after it can
            // still make it a key.
            if (c == m_quote)
                m_state = state::between_words;  // the next word or operator flushes
            else
                m_word += c;
            break;
        case state::in_word:
            read_in_word(c);
            break;
        case state::between_words:
            read_between_words(c);
            break;
        }
        m_previous = c;
    }
    // The end of the text completes the last word, also one whose closing quote is absent.
    // Operators with no word after them yield no token.
    flush_word();
    return std::move(m_tokens);
}

void search_tokenizer::flush_word()
{
    if (!m_word.empty()) {
        // A join word is stored on the token being built, not pushed. In "cats or dogs", "or" sets
        // the join and "dogs" is then pushed with it. After a key, as in "x:or", it is an ordinary
        // value.
        if (m_token.key.empty() && str::icmp(m_word.c_str(), "or") == 0)
            m_token.join = join_or;
        else if (m_token.key.empty() && str::icmp(m_word.c_str(), "and") == 0)
            m_token.join = join_and;
        else
            m_token.value = std::move(m_word);
        m_word.clear();
    }
    // Without a value the token is kept, so operators such as "(~" gather on it until a word
    // arrives.
    if (!m_token.value.empty()) {
        m_tokens.push_back(std::move(m_token));
        m_token = search_token{};
    }
}

void search_tokenizer::read_in_word(char c)
{
    if (c == ':' && is_clock_text(m_word)) {
        m_word += c;  // "12:30" and "1:02:05" stay one word; "x:51.5" is a key and a value
        return;
    }
    switch (c) {
    case '#': case ':': case ',': case ';': case '|': case '(': case ')':
        // The character ends the word and has a meaning of its own, so it is handed on at once.
        // Characters not listed, such as '-', stay in the word: "sci-fi" is one word.
        m_state = state::between_words;
        read_between_words(c);
        return;
    // A quote inside a word continues that word: ab"c d" reads as "abc d".
    case '\'': case '"':
        m_state = state::in_quotes;
        m_quote = c;
        m_token.quoted = true;
        return;
    default:
        if (is_white_space(c)) {
            m_state = state::between_words;
            return;
        }
        m_word += c;
    }
}

bool search_tokenizer::starts_negative_number() const
{
    // In "y:-0.12" the ':' has just moved "y" into the key, leaving no pending word. With a blank,
    // as in "y: -3", the previous character is not ':' and the '-' negates.
    const bool after_key = m_previous == ':' && !m_token.key.empty() && m_word.empty();
    return after_key && ((m_next >= '0' && m_next <= '9') || m_next == '.');
}

void search_tokenizer::read_between_words(char c)
{
    switch (c) {
    case '-':
        if (starts_negative_number()) {
            m_state = state::in_word;  // "y:-0.12" is a longitude, not a negation
            m_word += c;
            return;
        }
        // Operators flush first, so that they apply to the next word and not to the one still
        // pending.
        flush_word();
        m_token.positive = false;
        return;
    case '!': flush_word(); m_token.positive = false; return;
    case '|': flush_word(); m_token.join = join_or; return;
    case '&': flush_word(); m_token.join = join_and; return;
    case '(': flush_word(); ++m_token.open; return;
    case ')': ++m_token.close; return;  // closes after the word before it
    case '~': flush_word(); m_token.approximate = true; return;
    case '<': flush_word(); m_token.less = true; return;
    case '>': flush_word(); m_token.greater = true; return;
    case '=': flush_word(); m_token.equal = true; return;
    case '#': flush_word(); m_token.key = "tag"; return;
    case '@': flush_word(); m_token.key.assign(1, '@'); return;
    case ':':
        // Without a pending word the key already set is kept, so "a::b" still has the key "a".
        if (!m_word.empty()) {
            m_token.key = std::move(m_word);
            m_word.clear();
        }
        return;
    case '\'': case '"':
        flush_word();
        m_state = state::in_quotes;
        m_quote = c;
        return;
    case ',': case ';':
        return;
    default:
        // A blank does not flush, so in "City : Paris" the pending "City" can still become the
        // key.
        if (is_white_space(c))
            return;
        flush_word();
        m_state = state::in_word;
        m_word += c;
    }
}

}  // namespace te
