// shell/report_cleaning.cpp: the cleaning of a crash report's text, line
// by line: the home folder, the program's file marks, secrets (by the
// structure of a log line, then by their shape), places, the user's and
// the computer's names.
#include "shell/report_cleaning.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

namespace te {
namespace {

bool is_word_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Replaces every occurrence of `from` in `text` by `to` where
// `bounded(at, end)` says the occurrence at `at` to `end` stands on its own.
// The text is built anew: replacing in place would move the rest of it at
// each occurrence.
template <class Bounded>
void replace_all(std::string& text, const std::string& from, const std::string& to, Bounded bounded)
{
    if (from.empty())
        return;
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        if (!bounded(at, at + from.size())) {
            at += from.size();
            continue;
        }
        if (copied == 0)
            out.reserve(text.size());
        out.append(text, copied, at - copied).append(to);
        at += from.size();
        copied = at;
    }
    if (copied == 0)
        return;
    text = std::move(out.append(text, copied, std::string::npos));
}

// Replaces every occurrence of `from` in `text` that no word character
// touches by `to`.
void replace_words(std::string& text, const std::string& from, const std::string& to)
{
    replace_all(text, from, to, [&](std::size_t at, std::size_t end) {
        return (at == 0 || !is_word_char(text[at - 1])) && (end >= text.size() || !is_word_char(text[end]));
    });
}

// Replaces the home folder `home` by "~" where it is a whole path or the
// start of one: not inside a longer name ("/srv/home/ana", "/home/ana2",
// "/home/ana.old" stay).
void replace_home(std::string& text, const std::string& home)
{
    replace_all(text, home, "~", [&](std::size_t at, std::size_t end) {
        const bool starts = at == 0 || !(is_word_char(text[at - 1]) || text[at - 1] == '.' || text[at - 1] == '-');
        const bool ends = end >= text.size() || text[end] == '/' || std::isspace(static_cast<unsigned char>(text[end]))
            || std::string_view("\"'`),;:]}>|").find(text[end]) != std::string_view::npos;
        return starts && ends;
    });
}

// ---- Redaction, by the structure of a log line.

bool is_key_char(char c)
{
    return is_word_char(c) || c == '-';
}

std::string lower_case(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

// True for a key whose value is a credential: one of its parts (split at
// '_' and '-') or its end names one ("refresh_token", "pw", "apiKey",
// "Authorization", "clientsecret").
bool is_credential_key(std::string_view key)
{
    static const char* const parts[] = {"password", "passwd", "passphrase", "pwd", "pw", "pass", "token",
                                        "secret", "key", "apikey", "auth", "authorization", "bearer", "cookie",
                                        "session", "sid", "code", "signature", "sig", "credential", "credentials",
                                        "otp", "pin", "psk", "jwt"};
    static const char* const endings[] = {"token", "secret", "password", "passwd", "key"};
    const std::string lower = lower_case(key);
    for (const char* ending : endings)
        if (lower.ends_with(ending))
            return true;
    for (std::size_t begin = 0; begin <= lower.size();) {
        const std::size_t end = std::min(lower.find_first_of("_-", begin), lower.size());
        const std::string_view part = std::string_view(lower).substr(begin, end - begin);
        for (const char* name : parts)
            if (part == name)
                return true;
        begin = end + 1;
    }
    return false;
}

// True when `text` holds `word` at `at`, in any ASCII letter case.
bool holds_at(std::string_view text, std::size_t at, std::string_view word)
{
    if (at > text.size() || text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    return true;
}

// Where the value that starts at `at` ends: a query or form value at '&'
// (also percent-encoded, "%26"), ',', ';', a blank, a quote or a '\\'; a
// header-like value ("key: value") at the end of the line.
std::size_t value_end(const std::string& line, std::size_t at, bool header_like)
{
    if (header_like)
        return line.size();
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])) &&
           std::string_view("&,;\"'<>\\").find(line[at]) == std::string_view::npos && !holds_at(line, at, "%26"))
        ++at;
    return at;
}

// Where the text quoted by `quote` that starts at `at` (after its opening
// quote) ends: at its closing quote (a '\\' escapes the next character),
// else at the end of the line.
std::size_t closing_quote(const std::string& line, std::size_t at, char quote = '"')
{
    while (at < line.size() && line[at] != quote)
        at += line[at] == '\\' ? 2 : 1;
    return std::min(at, line.size());
}

// The length of the escaped quote at `at` (JSON inside a JSON text, at
// any depth: `\"`, `\\\"`, ...): its backslashes and the quote; 0 for none.
std::size_t escaped_quote_length(const std::string& line, std::size_t at)
{
    std::size_t end = at;
    while (end < line.size() && line[end] == '\\')
        ++end;
    return end > at && end < line.size() && line[end] == '"' ? end + 1 - at : 0;
}

// Where the object or list that opens at `at` ('{' or '[') ends: past its
// matching bracket (brackets inside quoted texts do not count), else at the
// end of the line.
std::size_t closing_bracket(const std::string& line, std::size_t at)
{
    int depth = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (c == '"' || c == '\'') {
            at = closing_quote(line, at + 1, c) + 1;
            continue;
        }
        depth += c == '{' || c == '[' ? 1 : c == '}' || c == ']' ? -1 : 0;
        ++at;
        if (depth == 0)
            return at;
    }
    return line.size();
}

// The length of the separator between a key and its value at `at`: 1 for
// '=' or ':', 3 for a percent-encoded '=' ("%3D"), 0 for none.
std::size_t separator_at(const std::string& line, std::size_t at)
{
    if (line[at] == '=' || line[at] == ':')
        return 1;
    return holds_at(line, at, "%3d") ? 3 : 0;
}

// A double quote as JSON may escape it, "\\u0022".
constexpr std::string_view unicode_quote = "\\u0022";

// True when `line` holds unicode_quote at `at`.
bool unicode_quote_at(const std::string& line, std::size_t at)
{
    return line.compare(at, unicode_quote.size(), unicode_quote) == 0;
}

// The start of the credential-shaped key that ends just before the
// separator at `at` (blanks between allowed; a key in double or single
// quotes, also escaped ones, `\"key\"` or `\u0022key\u0022`; a key after a
// percent-encoded separator, "%26key"), or npos. `quoted` tells whether
// the key was in quotes.
std::size_t credential_key_at(const std::string& line, std::size_t at, std::size_t copied, bool& quoted)
{
    std::size_t key_end = at;
    while (key_end > copied && (line[key_end - 1] == ' ' || line[key_end - 1] == '\t'))
        --key_end;
    if (key_end >= copied + unicode_quote.size() && unicode_quote_at(line, key_end - unicode_quote.size())) {
        quoted = true;
        key_end -= unicode_quote.size();
        std::size_t key_begin = key_end;
        while (key_begin > copied && is_key_char(line[key_begin - 1])
               && !(key_begin >= copied + unicode_quote.size()
                    && unicode_quote_at(line, key_begin - unicode_quote.size())))
            --key_begin;
        const bool opened = key_begin >= copied + unicode_quote.size()
            && unicode_quote_at(line, key_begin - unicode_quote.size());
        const std::string_view key = std::string_view(line).substr(key_begin, key_end - key_begin);
        return opened && !key.empty() && is_credential_key(key) ? key_begin : std::string::npos;
    }
    const char quote = key_end > copied ? line[key_end - 1] : '\0';
    quoted = quote == '"' || quote == '\'';
    if (quoted)
        --key_end;
    while (quoted && key_end > copied && line[key_end - 1] == '\\')
        --key_end;  // an escaped quote, at any depth: `\"key\":`, `\\\"key\\\":`
    std::size_t key_begin = key_end;
    while (key_begin > copied && is_key_char(line[key_begin - 1]))
        --key_begin;
    if (quoted && (key_begin == copied || line[key_begin - 1] != quote))
        return std::string::npos;
    if (!quoted && key_begin >= copied + 1 && line[key_begin - 1] == '%' && key_end - key_begin > 2
        && std::isxdigit(static_cast<unsigned char>(line[key_begin]))
        && std::isxdigit(static_cast<unsigned char>(line[key_begin + 1])))
        key_begin += 2;  // "%26refresh_token": the escape is no part of the key
    const bool url = line.compare(at, 3, "://") == 0;
    const std::string_view key = std::string_view(line).substr(key_begin, key_end - key_begin);
    if (url || key.empty() || !is_credential_key(key))
        return std::string::npos;
    return key_begin;
}

// The word that ends at `end` (letters, digits and '-'), lower-cased, and
// where it begins.
std::string word_before(const std::string& line, std::size_t end, std::size_t copied, std::size_t& begin)
{
    begin = end;
    while (begin > copied && (std::isalnum(static_cast<unsigned char>(line[begin - 1])) || line[begin - 1] == '-'))
        --begin;
    return lower_case(std::string_view(line).substr(begin, end - begin));
}

// True when the blank at `at` (also a percent-encoded one, "%20")
// follows a word after which a credential comes: "Bearer", "Basic", or an
// SMTP login's mechanism after "AUTH" ("AUTH PLAIN <base64>").
bool credential_word_before(const std::string& line, std::size_t at, std::size_t copied)
{
    std::size_t begin = 0;
    std::string word = word_before(line, at, copied, begin);
    if (begin > copied && line[begin - 1] == '%' && word.size() > 2) {
        begin += 2;  // "%20Basic": the escape is no part of the word
        word.erase(0, 2);
    }
    if (begin > 0 && is_word_char(line[begin - 1]) && !(begin >= 3 && holds_at(line, begin - 3, "%20")))
        return false;
    if (word == "bearer" || word == "basic")
        return true;
    if (word != "plain" && word != "login" && word != "xoauth2" && word != "oauthbearer")
        return false;
    std::size_t auth_begin = 0;
    return begin > copied + 1 && line[begin - 1] == ' ' && word_before(line, begin - 1, copied, auth_begin) == "auth";
}

// True when the value from `value` to `end` names an HTTP authorization
// scheme ("Bearer", "Basic", "Digest", "Token"), whose credential follows
// it after a blank.
bool is_auth_scheme(const std::string& line, std::size_t value, std::size_t end)
{
    for (const std::string_view scheme : {"bearer", "basic", "digest", "token"})
        if (end - value == scheme.size() && holds_at(line, value, scheme))
            return true;
    return false;
}

// Where the credential value that starts at `value` ends (npos: none), and
// where its hidden part begins (after an opening quote), for a value after
// a key or a credential word; `header_like` values run to the line's end.
// An authorization scheme ("authorization=Bearer X") takes the word after
// it with it.
std::size_t credential_value_end(const std::string& line, std::size_t& value, bool header_like)
{
    while (value < line.size() && (line[value] == ' ' || line[value] == '\t'))
        ++value;
    if (value >= line.size())
        return std::string::npos;
    const char c = line[value];
    if (c == '"' || c == '\'') {
        ++value;
        return closing_quote(line, value, c);
    }
    if (const std::size_t quote = escaped_quote_length(line, value); quote > 0) {
        const std::string mark = line.substr(value, quote);
        value += quote;
        return std::min(line.find(mark, value), line.size());
    }
    if (unicode_quote_at(line, value)) {
        value += unicode_quote.size();
        return std::min(line.find(unicode_quote, value), line.size());
    }
    if (c == '{' || c == '[')
        return closing_bracket(line, value);
    const std::size_t end = value_end(line, value, header_like);
    if (header_like || !is_auth_scheme(line, value, end))
        return end;
    std::size_t next = end;
    while (next < line.size() && line[next] == ' ')
        ++next;
    return next > end && next < line.size() ? std::max(end, value_end(line, next, false)) : end;
}

// True for a credential known by its look alone: an OAuth client secret
// ("GOCSPX-"), an access token ("ya29.") or an API key ("AIza") of a
// well-known service, a token of a code host ("ghp_", "github_pat_",
// "glpat-"), of a chat service ("xoxb-"), of a payment service
// ("sk_live_"), a cloud access key id ("AKIA") or a JSON web token
// ("eyJ", a JSON object's start in base64, and a '.').
bool is_known_secret(std::string_view token)
{
    static const char* const prefixes[] = {"GOCSPX-", "ya29.", "AIza", "ghp_", "gho_", "ghu_", "ghs_", "ghr_",
                                           "github_pat_", "glpat-", "xoxb-", "xoxp-", "xoxa-", "xoxr-", "xoxs-",
                                           "xapp-", "sk_live_", "rk_live_"};
    for (const char* prefix : prefixes)
        if (token.starts_with(prefix) && token.size() > std::strlen(prefix) + 8)
            return true;
    const bool key_id = (token.starts_with("AKIA") || token.starts_with("ASIA")) && token.size() == 20
        && std::all_of(token.begin(), token.end(), [](char c) {
               return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
           });
    return key_id || (token.starts_with("eyJ") && token.size() > 11 && token.find('.') != std::string_view::npos);
}

// `line` with every credential known by its look (is_known_secret) made
// "<hidden>".
std::string hide_known_secrets(const std::string& line)
{
    std::string out;
    for (std::size_t at = 0; at < line.size();) {
        const bool starts = at == 0 || !(is_key_char(line[at - 1]) || line[at - 1] == '.' || line[at - 1] == '/');
        std::size_t end = at;
        while (end < line.size() && (is_key_char(line[end]) || line[end] == '.' || line[end] == '/'))
            ++end;
        if (starts && end > at && is_known_secret(std::string_view(line).substr(at, end - at))) {
            out += "<hidden>";
            at = end;
            continue;
        }
        const std::size_t next = std::max(end, at + 1);
        out.append(line, at, next - at);
        at = next;
    }
    return out;
}

// The last "://" before a place of a line and where the authority after it
// ends (at the first '/', blank or tab), for places asked in increasing
// order: each byte of the line is looked at once in all, where a search
// back from every '@' read the line again for each ("a@b.a@b." ...).
class url_user_finder {
public:
    explicit url_user_finder(const std::string& line) : m_line(line), m_next(line.find("://")) {}

    // The start of the last "://" that ends before `at`, or npos; `at`
    // never less than at the call before.
    std::size_t scheme_before(std::size_t at)
    {
        while (m_next != std::string::npos && m_next + 3 <= at) {
            m_last = m_next;
            m_authority_end = m_line.find_first_of("/ \t", m_last + 3);
            m_next = m_line.find("://", m_next + 1);
        }
        return m_last;
    }

    // Where the authority after the last scheme found ends: the first '/',
    // blank or tab after it, else npos.
    std::size_t authority_end() const { return m_authority_end; }

private:
    const std::string& m_line;
    std::size_t m_next;                           // the next "://" not yet passed
    std::size_t m_last = std::string::npos;       // the last one passed
    std::size_t m_authority_end = std::string::npos;
};

// True for a key that says on its own that a credential follows it after
// a blank: a password word ("password", "passwd", "passphrase", "pwd") or
// a credential key of two or more parts ("client_secret", "api-key",
// "accessToken").
bool names_credential_alone(std::string_view key)
{
    const std::string lower = lower_case(key);
    if (lower == "password" || lower == "passwd" || lower == "passphrase" || lower == "pwd")
        return true;
    const bool parts = key.find_first_of("_-") != std::string_view::npos
        || std::adjacent_find(key.begin(), key.end(), [](char a, char b) {
               return std::islower(static_cast<unsigned char>(a)) && std::isupper(static_cast<unsigned char>(b));
           }) != key.end();
    return parts && is_credential_key(key);
}

// True for an ordinary word that follows a credential's name in a message
// ("password is wrong", "client_secret missing") and is no value.
bool is_message_word(const std::string& line, std::size_t begin, std::size_t end)
{
    static const char* const words[] = {
        "is", "was", "are", "were", "be", "been", "has", "have", "had", "must", "may", "will", "can", "cannot",
        "not", "no", "for", "of", "to", "the", "a", "an", "and", "or", "in", "on", "at", "with", "from", "by",
        "as", "too", "expired", "invalid", "incorrect", "wrong", "missing", "required", "rejected", "accepted",
        "refused", "denied", "changed", "reset", "set", "unset", "saved", "stored", "given", "empty", "failed",
        "ok", "field", "prompt", "length", "mismatch", "error", "ignored", "needed", "renewed", "refreshed"};
    if (end - begin > 10)
        return false;
    for (const char* word : words)
        if (std::strlen(word) == end - begin && holds_at(line, begin, word))
            return true;
    return false;
}

// True when the blank at `at` ends a credential's name whose value follows
// after blanks, with no separator: an option ("--password X", "-token X"),
// or a name that says it alone (names_credential_alone: "password
// hunter2", "client_secret X") before a word that is no ordinary word of a
// message.
bool credential_name_before_blank(const std::string& line, std::size_t at, std::size_t copied)
{
    if (at == 0 || !is_key_char(line[at - 1]))
        return false;
    std::size_t begin = at;
    while (begin > copied && is_key_char(line[begin - 1]))
        --begin;
    if (begin > 0 && !std::isspace(static_cast<unsigned char>(line[begin - 1]))
        && std::string_view("\"'([{,;").find(line[begin - 1]) == std::string_view::npos)
        return false;  // a piece of a path, an address or a longer token
    std::size_t name = begin;
    while (name < at && line[name] == '-')
        ++name;
    const bool option = name > begin;
    const std::string_view key = std::string_view(line).substr(name, at - name);
    if (key.empty() || !is_credential_key(key) || (!option && !names_credential_alone(key)))
        return false;
    std::size_t value = at;
    while (value < line.size() && line[value] == ' ')
        ++value;
    if (value >= line.size() || separator_at(line, value) > 0)
        return false;  // "password = x" is a key and its separator
    return option || !is_message_word(line, value, value_end(line, value, false));
}

// The start of the XML element's text whose opening tag ends at the '>' at
// `at` and names a credential ("<password>", "<access_token>"), or npos.
std::size_t xml_credential_at(const std::string& line, std::size_t at, std::size_t copied)
{
    std::size_t begin = at;
    while (begin > copied && is_key_char(line[begin - 1]))
        --begin;
    if (begin == at || begin == copied || line[begin - 1] != '<')
        return std::string::npos;
    return is_credential_key(std::string_view(line).substr(begin, at - begin)) ? at + 1 : std::string::npos;
}

// Hides, when `value_pending`, the value that a key at the end of the
// line before left for this line (its first word), appending the text up
// to it and "<hidden>" to `out`. Returns how much of `line` is consumed
// (0 when nothing was hidden); `value_pending` stays set only for a blank
// line, whose next line may still hold the value.
std::size_t hide_pending_value(const std::string& line, bool& value_pending, std::string& out)
{
    if (!value_pending)
        return 0;
    std::size_t value = 0;
    const std::size_t end = credential_value_end(line, value, false);
    value_pending = end == std::string::npos && value >= line.size();
    if (end == std::string::npos || end <= value)
        return 0;
    out.append(line, 0, value).append("<hidden>");
    return end;
}

// Hides the value of every credential-shaped key ("key=value",
// "key: value", "\"key\": \"value\"", "'key': 'value'", escaped JSON
// `\"key\":\"value\"` or `\u0022key\u0022:\u0022value\u0022`, a
// percent-encoded form "key%3Dvalue%26", a quoted value, an object or a
// list whole, "authorization=Bearer X" with its credential), the value
// after a credential's name and a blank ("--password X", "client_secret
// X"), the text of an XML element that names a credential, the word after
// "Bearer", "Basic" (also "Basic%20") or "AUTH PLAIN" (and the other SMTP
// mechanisms), the user information of a URL ("https://name:pw@host") and
// every credential known by its look. A key whose value is not on its line
// sets `value_pending`, and that value is the first of the next line.
std::string hide_secrets_in_line(const std::string& line, bool& value_pending)
{
    std::string out;
    std::size_t copied = hide_pending_value(line, value_pending, out);
    std::size_t at = copied;
    url_user_finder urls(line);
    for (; at < line.size(); ++at) {
        const char c = line[at];
        std::size_t value = std::string::npos;
        bool header_like = false;
        bool key = false;
        if (const std::size_t separator = separator_at(line, at); separator > 0) {
            bool quoted_key = false;
            if (credential_key_at(line, at, copied, quoted_key) != std::string::npos) {
                value = at + separator;
                header_like = c == ':' && !quoted_key;
                key = true;
            }
        } else if (c == ' ') {
            if (credential_word_before(line, at, copied) || credential_name_before_blank(line, at, copied))
                value = at + 1;
        } else if (c == '%' && holds_at(line, at, "%20")) {
            if (credential_word_before(line, at, copied))
                value = at + 3;
        } else if (c == '>') {
            if (const std::size_t text = xml_credential_at(line, at, copied); text != std::string::npos) {
                const std::size_t end = std::min(line.find('<', text), line.size());
                if (end > text) {
                    out.append(line, copied, text - copied).append("<hidden>");
                    copied = end;
                    at = end - 1;
                }
                continue;
            }
        } else if (c == '@') {
            // "scheme://user:pw@" without a '/' between.
            const std::size_t scheme = urls.scheme_before(at);
            if (scheme != std::string::npos && scheme + 3 >= copied && urls.authority_end() > at) {
                if (at > scheme + 3) {
                    out.append(line, copied, scheme + 3 - copied).append("<hidden>");
                    copied = at;
                }
                continue;
            }
        }
        if (value == std::string::npos)
            continue;
        const std::size_t end = credential_value_end(line, value, header_like);
        if (end == std::string::npos && key)
            value_pending = true;  // "\"password\":" and the value on the next line
        if (end == std::string::npos || end <= value)
            continue;
        out.append(line, copied, value - copied).append("<hidden>");
        copied = end;
        at = std::max(at, end - 1);
    }
    return hide_known_secrets(out.append(line, copied, std::string::npos));
}

// `line` with the body of every private key (PEM, OpenSSH or PGP: any
// "-----BEGIN ...PRIVATE KEY...-----" to "-----END ") made "<hidden>", also a body in one
// line (as JSON writes it, "\n" between its lines); `in_key` carries a body
// that goes on past the line, and every line of it becomes "<hidden>".
std::string hide_private_keys(const std::string& line, bool& in_key)
{
    constexpr std::string_view begin_mark = "-----BEGIN ", end_mark = "-----END ", dashes = "-----";
    std::string out;
    std::size_t at = 0;
    while (at < line.size()) {
        if (in_key) {
            const std::size_t end = line.find(end_mark, at);
            if (end != at)
                out += "<hidden>";
            if (end == std::string::npos)
                return out;
            in_key = false;
            out += end_mark;
            at = end + end_mark.size();
            continue;
        }
        const std::size_t begin = line.find(begin_mark, at);
        const std::size_t label = begin == std::string::npos ? begin : begin + begin_mark.size();
        const std::size_t label_end = label == std::string::npos ? label : line.find(dashes, label);
        if (label_end == std::string::npos)
            break;
        out.append(line, at, label_end + dashes.size() - at);
        in_key = std::string_view(line).substr(label, label_end - label).find("PRIVATE KEY") != std::string_view::npos;
        at = label_end + dashes.size();
    }
    return out.append(line, std::min(at, line.size()), std::string::npos);
}

// The end of the blank-separated word that starts at or after `at`, and
// where it begins.
std::size_t next_word(const std::string& line, std::size_t at, std::size_t& begin)
{
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at])))
        ++at;
    begin = at;
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])))
        ++at;
    return at;
}

// The SMTP reply code among the first three words of `line` ("334",
// "S: 535 5.7.8 ..."), or 0 for a line that is no reply.
int reply_code(const std::string& line)
{
    std::size_t end = 0;
    for (int word = 0; word < 3; ++word) {
        std::size_t begin = 0;
        end = next_word(line, end, begin);
        const std::string_view piece = std::string_view(line).substr(begin, end - begin);
        if (piece.size() == 3 && std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return (piece[0] - '0') * 100 + (piece[1] - '0') * 10 + (piece[2] - '0');
    }
    return 0;
}

// How many lines of their own the credentials of an SMTP login that
// `line` asks for take: 2 after "AUTH LOGIN" at the line's end (the user
// name and the password), 1 when the user name follows on the same line
// (which the mechanism's rule hides), else 0.
int login_lines_asked(const std::string& line)
{
    constexpr std::string_view ask = "auth login";
    for (std::size_t at = 0; at + ask.size() <= line.size(); ++at) {
        const std::size_t after = at + ask.size();
        if (!holds_at(line, at, ask) || (at > 0 && is_word_char(line[at - 1]))
            || (after < line.size() && !std::isspace(static_cast<unsigned char>(line[after]))))
            continue;
        std::size_t begin = 0;
        next_word(line, after, begin);
        return begin >= line.size() ? 2 : 1;
    }
    return 0;
}

// One line after an SMTP "AUTH LOGIN" while `lines` of its credentials
// are still to come: a server's prompt ("334 VXNlcm5hbWU6") waits for the
// next line; another reply ends the login; any other line is a credential
// line, and its last word, when it is base64, becomes "<hidden>".
std::string hide_login_line(const std::string& line, int& lines)
{
    const int code = reply_code(line);
    if (code == 334)
        return line;
    if (code != 0) {
        lines = 0;
        return line;
    }
    --lines;
    std::size_t end = line.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(line[end - 1])))
        --end;
    std::size_t begin = end;
    while (begin > 0 && !std::isspace(static_cast<unsigned char>(line[begin - 1])))
        --begin;
    const bool base64 = begin < end && std::all_of(line.begin() + static_cast<std::ptrdiff_t>(begin),
                                                   line.begin() + static_cast<std::ptrdiff_t>(end), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
    });
    return base64 ? line.substr(0, begin) + "<hidden>" + line.substr(end) : line;
}

// ---- Secrets by their shape, whatever they are called.

bool is_opaque_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

bool is_base64_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/';
}

// True when `piece` (split further at '_', '-', '+' and '/') holds a part
// of 16 or more letters and digits with both: what a generated token's
// random body looks like, and no word, number, version or name does.
bool has_random_part(std::string_view piece)
{
    std::size_t length = 0;
    bool letter = false, digit = false;
    for (std::size_t at = 0; at <= piece.size(); ++at) {
        const char c = at < piece.size() ? piece[at] : '_';
        if (std::isalnum(static_cast<unsigned char>(c))) {
            ++length;
            letter = letter || std::isalpha(static_cast<unsigned char>(c));
            digit = digit || std::isdigit(static_cast<unsigned char>(c));
            continue;
        }
        if (length >= 16 && letter && digit)
            return true;
        length = 0;
        letter = digit = false;
    }
    return false;
}

// True for a token of letters, digits, '_' and '-' that is a generated
// secret whatever its prefix ("npm_...", "hf_...", "sk-proj-..."): it has
// a random part (has_random_part). A C++ symbol ("_ZN2te...") and a hex
// number ("0x00007f...") are kept: a backtrace is made of them.
bool is_opaque_token(std::string_view token)
{
    if (token.starts_with("_Z") || token.starts_with("0x") || token.starts_with("0X"))
        return false;
    return has_random_part(token);
}

// True for a bare base64 blob of 32 or more characters (a key, a
// certificate, a credential written as such): letters, digits, '+' and '/'
// with '=' padding, not a path (no leading '/'), with a '+', padding or a
// random part (has_random_part).
bool is_base64_blob(std::string_view blob)
{
    std::string_view body = blob;
    while (!body.empty() && body.back() == '=')
        body.remove_suffix(1);
    if (body.size() < 32 || body.front() == '/')
        return false;
    return body.find('+') != std::string_view::npos || body.size() < blob.size() || has_random_part(body);
}

// `line` with every opaque token (is_opaque_token) and base64 blob
// (is_base64_blob) that stands on its own made "<hidden>". Each character
// is looked at a bounded number of times.
std::string hide_opaque_tokens(const std::string& line)
{
    std::string out;
    std::size_t at = 0;
    while (at < line.size()) {
        const bool starts = at == 0 || !(is_base64_char(line[at - 1]) || is_opaque_char(line[at - 1]));
        std::size_t end = at;
        while (end < line.size() && (is_base64_char(line[end]) || is_opaque_char(line[end])))
            ++end;
        std::size_t padded = end;
        while (padded < line.size() && padded < end + 2 && line[padded] == '=')
            ++padded;
        const std::string_view run = std::string_view(line).substr(at, end - at);
        const bool base64_only = std::none_of(run.begin(), run.end(), [](char c) { return c == '_' || c == '-'; });
        const bool slashed = run.find_first_of("+/") != std::string_view::npos;
        if (starts && end > at
            && ((base64_only && is_base64_blob(std::string_view(line).substr(at, padded - at)))
                || (!slashed && is_opaque_token(run)))) {
            out += "<hidden>";
            at = base64_only ? padded : end;
            continue;
        }
        const std::size_t next = std::max(end, at + 1);
        out.append(line, at, next - at);
        at = next;
    }
    return out;
}

// The programs whose "-p" option takes a password, glued to it
// ("mysql -uroot -pX") or as the next word ("sshpass -p X").
bool takes_password_after_p(std::string_view word)
{
    const std::size_t slash = word.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? word : word.substr(slash + 1);
    static const char* const programs[] = {"mysql", "mysqldump", "mysqladmin", "mysqlimport", "mysqlcheck",
                                           "mariadb", "mariadb-dump", "mariadb-admin", "sshpass"};
    return std::any_of(std::begin(programs), std::end(programs), [&](const char* p) { return name == p; });
}

// `line` with the password of a "-p" option hidden, after a program that
// takes one there (takes_password_after_p): glued ("-pX") or the next word
// ("-p X").
std::string hide_password_options(const std::string& line)
{
    std::string out;
    bool after_program = false, value_next = false;
    std::size_t copied = 0, end = 0;
    while (end < line.size()) {
        std::size_t begin = 0;
        end = next_word(line, end, begin);
        if (begin >= end)
            break;
        const std::string_view word = std::string_view(line).substr(begin, end - begin);
        std::size_t hide = std::string::npos;
        if (value_next)
            hide = begin;
        else if (after_program && word.size() > 2 && word.starts_with("-p"))
            hide = begin + 2;
        value_next = after_program && word == "-p";
        after_program = after_program || takes_password_after_p(word);
        if (hide != std::string::npos) {
            out.append(line, copied, hide - copied).append("<hidden>");
            copied = end;
        }
    }
    return out.append(line, std::min(copied, line.size()), std::string::npos);
}

// What the cleaning of one line hands to the next: a credential's value
// still to come, the lines of an SMTP login still to come, a private key's
// body that goes on.
struct secret_state {
    bool value_pending = false;
    int login_lines = 0;
    bool in_private_key = false;
};

// `line` with every credential hidden (hide_private_keys,
// hide_login_line, hide_secrets_in_line, hide_password_options,
// hide_opaque_tokens), `state` carried from the line
// before to the next.
std::string hide_secrets(const std::string& line, secret_state& state)
{
    std::string out = hide_private_keys(line, state.in_private_key);
    if (state.login_lines > 0)
        out = hide_login_line(out, state.login_lines);
    if (const int asked = login_lines_asked(out); asked > 0)
        state.login_lines = asked;
    return hide_opaque_tokens(hide_password_options(hide_secrets_in_line(out, state.value_pending)));
}

// True when a path may start at `at`: a '/' or "~/" not inside a word, a
// number or another path ("a/b", "1/2", "<path>/").
bool starts_path(const std::string& line, std::size_t at)
{
    const bool slash = line[at] == '/' || (line[at] == '~' && at + 1 < line.size() && line[at + 1] == '/');
    if (!slash)
        return false;
    if (at == 0)
        return true;
    const char before = line[at - 1];
    if (before == ':') {
        // An IPv6 network's prefix length ("fd00::/64") is no path.
        std::size_t digits = at + 1;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
            ++digits;
        if (digits > at + 1 && digits <= at + 4 && (digits == line.size() || !is_word_char(line[digits])))
            return false;
    }
    return !is_word_char(before) && before != '.' && before != '/' && before != '>' && before != '-' &&
           before != '~';
}

// Where the path starting at `at` ends: at the quote that opened it, else
// at the end of the line, a tab, ": ", ", " or "; " (the separators of a
// message; a name may hold blanks), or where a backtrace frame's function
// ("name(+0x1f)") or address (" [0x...]") follows.
std::size_t path_end(const std::string& line, std::size_t at)
{
    const char before = at > 0 ? line[at - 1] : '\0';
    if (before == '"' || before == '\'') {
        const std::size_t quote = line.find(before, at);
        return quote == std::string::npos ? line.size() : quote;
    }
    const char closing = before == '(' ? ')' : before == '[' ? ']' : before == '<' ? '>' : '\0';
    for (std::size_t end = at; end < line.size(); ++end) {
        const char c = line[end];
        if (c == '\t' || (c == closing && closing != '\0'))
            return end;
        if (c == '(' && line[end - 1] != ' ')
            return end;
        if (c == ' ' && line.compare(end, 4, " [0x") == 0)
            return end;
        if ((c == ':' || c == ',' || c == ';') && end + 1 < line.size() && line[end + 1] == ' ')
            return end;
    }
    return line.size();
}

bool ends_token(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || std::string_view("\"'()<>[]{},;=|").find(c) != std::string_view::npos;
}

// True for a size as the report writes it: digits, a fraction and a unit
// ("196.4mb", "1.5gb", "80kb").
bool is_size_token(std::string_view token)
{
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < token.size() && std::isdigit(static_cast<unsigned char>(token[at])))
            ++at;
        return at > from;
    };
    if (!digits())
        return false;
    if (at < token.size() && token[at] == '.') {
        ++at;
        if (!digits())
            return false;
    }
    const std::string_view unit = token.substr(at);
    return unit == "b" || unit == "kb" || unit == "mb" || unit == "gb" || unit == "tb";
}

// True for a token that names a file or a relative path: it holds a '/'
// and a letter ("a/b", not "3/4"), or a stem and an extension of one to five
// letters and digits with a letter ("IMG 1.jpg" leaves "1.jpg", "a.b/c"),
// but not a size ("196.4mb").
bool is_file_token(std::string_view token)
{
    if (token.empty() || token == "<path>" || token == "<url>" || token == "<hidden>" || token == "<file>")
        return false;
    if (is_size_token(token))
        return false;
    const bool letter = std::any_of(token.begin(), token.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    if (letter && token.find('/') != std::string_view::npos)
        return true;
    for (std::size_t dot = token.find('.'); dot != std::string_view::npos; dot = token.find('.', dot + 1)) {
        if (dot == 0)
            continue;
        std::size_t end = dot + 1;
        bool letter = false;
        while (end < token.size() && std::isalnum(static_cast<unsigned char>(token[end]))) {
            letter = letter || std::isalpha(static_cast<unsigned char>(token[end]));
            ++end;
        }
        const std::size_t length = end - dot - 1;
        if (letter && length >= 1 && length <= 5 && (end == token.size() || token[end] == '.'))
            return true;
    }
    return false;
}

// True for a text of one or more digits.
bool is_number(std::string_view text)
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// `token` without a ":port" at its end.
std::string_view without_port(std::string_view token)
{
    const std::size_t colon = token.rfind(':');
    if (colon == std::string_view::npos || colon + 1 == token.size())
        return token;
    const std::string_view port = token.substr(colon + 1);
    return is_number(port) ? token.substr(0, colon) : token;
}

// Calls `each` with every piece of `text` between the separators `at`.
template <class Each>
bool all_pieces(std::string_view text, char at, Each each)
{
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find(at, begin), text.size());
        if (!each(text.substr(begin, end - begin)))
            return false;
        begin = end + 1;
    }
    return true;
}

// True for an IPv4 address: four numbers up to 255 ("192.168.1.20").
bool is_ipv4(std::string_view token)
{
    int parts = 0;
    return all_pieces(token, '.', [&](std::string_view part) {
               int number = 256;
               std::from_chars(part.data(), part.data() + part.size(), number);
               ++parts;
               return part.size() <= 3 && is_number(part) && number <= 255;
           }) && parts == 4;
}

// True for an IPv6 address: groups of up to four hex digits between
// colons, with "::" or all eight groups ("::1", "fe80::1ff:fe23:4567:890a");
// a time ("12:34:56") has neither.
bool is_ipv6(std::string_view token)
{
    const auto colons = std::count(token.begin(), token.end(), ':');
    if (colons < 2 || (token.find("::") == std::string_view::npos && colons != 7))
        return false;
    bool digit = false;
    std::size_t group = 0;
    for (const char c : token) {
        if (c == ':' || c == '.') {
            group = 0;
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c)) || ++group > 4)
            return false;
        digit = true;
    }
    return digit;
}

// True for a label of a host name: letters, digits and '-'.
bool is_host_label(std::string_view label)
{
    return !label.empty() && std::all_of(label.begin(), label.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
    });
}

// True for a host name: two or more labels of letters, digits and '-',
// the last starting with a letter ("mailserver.internal", not "1.5gb").
bool is_host_name(std::string_view token)
{
    if (token.find('.') == std::string_view::npos)
        return false;
    std::string_view last;
    return all_pieces(token, '.', [&](std::string_view label) {
               last = label;
               return is_host_label(label);
           }) && std::isalpha(static_cast<unsigned char>(last.front()));
}

// True for a host name of one label that starts with a letter ("nas",
// "localhost").
bool is_single_label_host(std::string_view token)
{
    return is_host_label(token) && std::isalpha(static_cast<unsigned char>(token.front()));
}

// True for a host name whose last label names a top-level or local domain
// that no file extension of the program's kinds uses ("photos.example.com",
// "nas.local"): such a name is a host although it looks like a file name.
bool has_domain_ending(std::string_view token)
{
    static const char* const endings[] = {"com", "org", "net", "edu", "gov", "mil", "int", "info", "biz", "io",
                                          "dev", "app", "cloud", "local", "internal", "lan", "home", "corp",
                                          "localdomain", "example", "test", "invalid", "arpa", "onion"};
    const std::size_t dot = token.rfind('.');
    if (dot == std::string_view::npos || !is_host_name(token))
        return false;
    const std::string last = lower_case(token.substr(dot + 1));
    for (const char* ending : endings)
        if (last == ending)
            return true;
    return false;
}

// True for an e-mail address: a name, '@' and a host (also one of one
// label, "ana@localhost") or address.
bool is_email(std::string_view token)
{
    const std::size_t at = token.find('@');
    if (at == 0 || at == std::string_view::npos)
        return false;
    const std::string_view domain = without_port(token.substr(at + 1));
    return is_host_name(domain) || is_single_label_host(domain) || is_ipv4(domain);
}

// `token` without an IPv6 zone ("%wlan0") and a network prefix ("/24").
std::string_view without_zone_or_prefix(std::string_view token)
{
    const std::size_t slash = token.rfind('/');
    if (slash != std::string_view::npos && is_number(token.substr(slash + 1)))
        token = token.substr(0, slash);
    const std::size_t zone = token.find('%');
    if (zone != std::string_view::npos && is_ipv6(token.substr(0, zone)))
        token = token.substr(0, zone);
    return token;
}

// True for a hardware (MAC) address: six pairs of hex digits joined by
// ':' or by '-' ("00:1a:2b:3c:4d:5e"), or three groups of four joined by
// '.' ("001a.2b3c.4d5e").
bool is_hardware_address(std::string_view token)
{
    if (token.size() == 14 && token[4] == '.' && token[9] == '.')
        return all_pieces(token, '.', [](std::string_view group) {
            return group.size() == 4 && std::all_of(group.begin(), group.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            });
        });
    if (token.size() != 17 || (token[2] != ':' && token[2] != '-'))
        return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const bool joint = i % 3 == 2;
        if (joint ? token[i] != token[2] : !std::isxdigit(static_cast<unsigned char>(token[i])))
            return false;
    }
    return true;
}

// True for an IP address, with or without a port, a zone or a network
// prefix ("192.168.1.20/24", "fe80::1%wlan0"), or a hardware address.
bool is_address(std::string_view token)
{
    const std::string_view bare = without_port(token);
    return is_ipv4(bare) || is_ipv6(token) || is_ipv6(bare) || is_ipv4(without_zone_or_prefix(token))
           || is_ipv6(without_zone_or_prefix(token)) || is_hardware_address(token);
}

// True for a host of one label with its port ("nas:8080").
bool is_single_label_host_with_port(std::string_view token)
{
    const std::string_view bare = without_port(token);
    return bare.size() < token.size() && is_single_label_host(bare);
}

// What `token` is replaced by in every text, a kept path's pieces too:
// "<email>", "<address>", or "<host>" for a host with a domain ending
// (has_domain_ending); empty when none of these.
const char* place_placeholder(std::string_view token)
{
    if (is_email(token))
        return "<email>";
    if (is_address(token))
        return "<address>";
    return has_domain_ending(without_port(token)) ? "<host>" : "";
}

// What `token` is replaced by: "<email>", "<address>", "<file>" (only
// without `keep_paths`) or "<host>"; empty when it stays. A host or an
// e-mail address is hidden whatever `keep_paths` says.
const char* placeholder_for(std::string_view token, bool keep_paths)
{
    if (const char* place = place_placeholder(token); *place != '\0')
        return place;
    const std::string_view bare = without_port(token);
    if (is_single_label_host_with_port(token))
        return "<host>";
    if (is_file_token(token))
        return keep_paths ? "" : "<file>";
    return is_host_name(bare) ? "<host>" : "";
}

// Where the label of a place written after a label and a colon ends
// ("addr:10.0.0.5", "Mask:255.255.255.0": the label is letters alone and
// the rest has a place placeholder), or npos.
std::size_t place_label_end(std::string_view token)
{
    const std::size_t colon = token.find(':');
    if (colon == 0 || colon == std::string_view::npos
        || !std::all_of(token.begin(), token.begin() + static_cast<std::ptrdiff_t>(colon),
                        [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        return std::string_view::npos;
    return *place_placeholder(token.substr(colon + 1)) != '\0' ? colon + 1 : std::string_view::npos;
}

// `text` (a path or a URL's path and query that stays) with every piece
// between '/', '?', '&', '=', '#', ';', ',' and blanks that is an e-mail
// address, an IP address or a host, also after a label ("addr:10.0.0.5"),
// made its placeholder.
std::string hide_places_in_kept(std::string_view text)
{
    std::string out;
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find_first_of("/?&=#;, ", begin), text.size());
        const std::string_view piece = text.substr(begin, end - begin);
        const char* placeholder = place_placeholder(piece);
        const std::size_t label = *placeholder == '\0' ? place_label_end(piece) : std::string_view::npos;
        if (label != std::string_view::npos)
            out.append(piece.substr(0, label)).append(place_placeholder(piece.substr(label)));
        else
            out += *placeholder != '\0' ? std::string_view(placeholder) : piece;
        if (end < text.size())
            out += text[end];
        begin = end + 1;
    }
    return out;
}

// The length of the "://" after a URL's scheme at `at`: 3, or 9 for a
// percent-encoded one ("%3A%2F%2F", a URL in a query); 0 for none.
std::size_t url_separator_at(const std::string& line, std::size_t at)
{
    if (line.compare(at, 3, "://") == 0)
        return 3;
    return holds_at(line, at, "%3a%2f%2f") ? 9 : 0;
}

// Where the authority (user information, host and port) at the start of a
// URL's text `url` ends: at '/', '?' or '#', in a percent-encoded URL also
// at "%2F", "%3F", "%23" or '&'.
std::size_t authority_end(std::string_view url, bool encoded)
{
    std::size_t end = 0;
    while (end < url.size() && std::string_view("/?#").find(url[end]) == std::string_view::npos
           && !(encoded && (url[end] == '&' || holds_at(url, end, "%2f") || holds_at(url, end, "%3f")
                            || holds_at(url, end, "%23"))))
        ++end;
    return end;
}

// When a URL's "://" (also percent-encoded, url_separator_at) stands at
// `at` after its scheme (the end of `out`), moves `at` past the URL and
// adds it to `out` (with `keep_paths`: its user information and host made
// "<host>", the e-mail addresses, IP addresses and hosts in the rest
// hidden) or replaces its scheme there by "<url>"; false, changing
// nothing, otherwise.
bool take_url(const std::string& line, std::size_t& at, std::string& out, bool keep_paths)
{
    const std::size_t separator = url_separator_at(line, at);
    if (separator == 0)
        return false;
    std::size_t scheme = out.size();
    while (scheme > 0 && (std::isalnum(static_cast<unsigned char>(out[scheme - 1])) || out[scheme - 1] == '+' ||
                          out[scheme - 1] == '.' || out[scheme - 1] == '-'))
        --scheme;
    if (scheme == out.size())
        return false;
    const std::size_t begin = at + separator;
    at = begin;
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at])) && line[at] != '"' &&
           line[at] != '\'')
        ++at;
    if (!keep_paths) {
        out.resize(scheme);
        out += "<url>";
        return true;
    }
    const std::string_view url = std::string_view(line).substr(begin, at - begin);
    const std::size_t authority = authority_end(url, separator > 3);
    out.append(line, begin - separator, separator);
    const bool has_host = authority > 0 && url.substr(0, authority) != "~";
    out += has_host ? std::string_view("<host>") : url.substr(0, authority);
    out += hide_places_in_kept(url.substr(authority));
    return true;
}

// True for a word that may belong to a file name written with blanks
// before its extension ("IMG", "0042", "Passport", "<file>"): it holds a
// capital, a digit or a '_' and nothing but letters, digits, '_', '-' and
// '+'; an all-small word ("of", "reading") ends the name.
bool is_name_word(std::string_view word)
{
    if (word == "<file>")
        return true;
    const bool marked = std::any_of(word.begin(), word.end(), [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
    });
    return marked && std::all_of(word.begin(), word.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+';
           });
}

// Drops from the end of `out` the words, each after one blank, that may
// belong to the file name that follows ("reading Passport " keeps
// "reading ").
void drop_name_words(std::string& out)
{
    std::size_t keep = out.size();
    while (keep > 1 && out[keep - 1] == ' ') {
        std::size_t word = keep - 1;
        while (word > 0 && out[word - 1] != ' ')
            --word;
        if (word == keep - 1 || !is_name_word(std::string_view(out).substr(word, keep - 1 - word)))
            break;
        keep = word;
    }
    out.resize(keep);
}

// Replaces every e-mail address by "<email>", every IP address (also with
// a zone or a network prefix) by "<address>" and every host name (also one
// of one label with its port) by "<host>", in both modes; without
// `keep_paths` also every URL by "<url>", every absolute path (also after a
// colon, with blanks in its names) by "<path>" and every file name or
// relative path by "<file>", with the words before it that may belong to
// its name. With `keep_paths` paths, URLs and file names stay as they are,
// but for the hosts and addresses in them.
std::string hide_places_in_line(const std::string& line, bool keep_paths)
{
    std::string out;
    for (std::size_t at = 0; at < line.size();) {
        // A URL: a scheme ("https", "file") and "://" at the start of a word.
        if (take_url(line, at, out, keep_paths))
            continue;
        if (starts_path(line, at)) {
            const std::size_t begin = at;
            at = path_end(line, at);
            if (keep_paths)
                out += hide_places_in_kept(std::string_view(line).substr(begin, at - begin));
            else
                out += "<path>";
            continue;
        }
        if (!ends_token(line[at]) && (at == 0 || ends_token(line[at - 1]))) {
            std::size_t end = at;
            while (end < line.size() && !ends_token(line[end]) && url_separator_at(line, end) == 0 &&
                   (end == at || !starts_path(line, end)))
                ++end;
            // A token ending in ':' is a label ("file.cpp:" stays a file).
            std::size_t token_end = end;
            while (token_end > at && (line[token_end - 1] == ':' || line[token_end - 1] == '.'))
                --token_end;
            if (end == line.size() || url_separator_at(line, end) == 0) {
                const std::string_view token = std::string_view(line).substr(at, token_end - at);
                const char* placeholder = placeholder_for(token, keep_paths);
                const std::size_t label = *placeholder == '\0' ? place_label_end(token) : std::string_view::npos;
                if (label != std::string_view::npos) {
                    out.append(line, at, label).append(place_placeholder(token.substr(label)));
                    out.append(line, token_end, end - token_end);
                } else if (*placeholder == '\0') {
                    out.append(line, at, end - at);
                } else {
                    if (std::string_view(placeholder) == "<file>")
                        drop_name_words(out);
                    out += placeholder;
                    out.append(line, token_end, end - token_end);
                }
                at = end;
                continue;
            }
        }
        out.push_back(line[at++]);
    }
    return out;
}

// `line` with every file mark of the program's log lines (`<file "name">`,
// file_for_log) made "<file>"; a mark left open hides the rest of the line.
std::string hide_file_marks(const std::string& line)
{
    constexpr std::string_view mark = "<file \"";
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, copied)) {
        std::size_t end = at + mark.size();
        while (end < line.size() && line.compare(end, 2, "\">") != 0)
            end += line[end] == '\\' ? 2 : 1;
        out.append(line, copied, at - copied).append("<file>");
        copied = std::min(end + 2, line.size());
    }
    return out.append(line, std::min(copied, line.size()), std::string::npos);
}

// Applies `clean` to each line of `text`.
template <class Clean>
std::string each_line(const std::string& text, Clean clean)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        out += clean(text.substr(begin, end - begin));
        if (end < text.size())
            out += '\n';
        begin = end + 1;
    }
    return out;
}

// True for a character of a login name.
bool is_login_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// `line` with the name in every other user's home folder made "<user>":
// "/home/bob/..." (not inside a longer path, "/srv/home/bob") and "~bob"
// (not "~/", the user's own, made so before, nor a destructor's name,
// "::~name(").
std::string hide_other_homes(const std::string& line)
{
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char before = at > 0 ? line[at - 1] : ' ';
        if (is_login_char(before) || before == '/' || before == '~')
            continue;
        std::size_t name = std::string::npos;
        if (line.compare(at, 6, "/home/") == 0)
            name = at + 6;
        else if (line[at] == '~' && before != ':' && at + 1 < line.size()
                 && std::isalpha(static_cast<unsigned char>(line[at + 1])))
            name = at + 1;
        if (name == std::string::npos)
            continue;
        std::size_t end = name;
        while (end < line.size() && is_login_char(line[end]))
            ++end;
        const bool ends_home = end == line.size() || line[end] == '/' || ends_token(line[end]);
        if (end == name || line.compare(name, end - name, "<user>") == 0 || (name == at + 1 && !ends_home))
            continue;
        out.append(line, copied, name - copied).append("<user>");
        copied = end;
        at = end - 1;
    }
    return out.append(line, std::min(copied, line.size()), std::string::npos);
}

}  // namespace

std::string clean_report_text(const std::string& text, const report_privacy& privacy)
{
    std::string out = text;
    if (privacy.home.size() > 1)
        replace_home(out, privacy.home);
    if (!privacy.include_paths)
        out = each_line(out, hide_file_marks);
    secret_state secrets;
    out = each_line(out, [&](const std::string& line) { return hide_secrets(line, secrets); });
    out = each_line(out, [&](const std::string& line) { return hide_places_in_line(line, privacy.include_paths); });
    out = each_line(out, hide_other_homes);
    replace_words(out, privacy.user_name, "<user>");
    replace_words(out, privacy.host_name, "<host>");
    return out;
}

}  // namespace te
