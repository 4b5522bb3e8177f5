// catalogue/search_parser.cpp: reading a typed search text into a query.
//
// The text is tokenized (search_tokenizer); each token's key is looked up in
// the property keyword map and its value read by the forms the key allows
// (numbers, dates, month names, units such as "44.1khz", "1.5mb", "f/2.8",
// "1/250s", "640x480"). Numbers are read without the C locale; values that
// do not fit 32 bits saturate instead of wrapping.
#include "catalogue/search.h"

#include "foundation/date.h"
#include "foundation/text.h"
#include "foundation/text_format.h"
#include "metadata/property_key.h"
#include "platform/user_folders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace te {
namespace {

// Interned texts are limited in size; a longer value cannot be a tag or a
// text property value and gives no term.
constexpr std::size_t max_interned_value = 1'048'575;

bool is_blank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::int32_t saturate(double v)
{
    if (std::isnan(v))
        return 0;
    return std::int32_t(std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                                   double(std::numeric_limits<std::int32_t>::max())));
}

float to_float(double v)
{
    if (std::isnan(v))
        return 0.0f;
    const double max = std::numeric_limits<float>::max();
    return float(std::clamp(v, -max, max));
}

// Reads `text` by a scanf-like `format` of literal bytes and the
// conversions %d (32-bit integer) and %f (real), without the C locale.
// Blanks are skipped before a number. Returns how many numbers were read
// into `out` (at most 3); reading stops at the first mismatch, so a
// trailing literal that does not match does not lower the count.
int scan_numbers(std::string_view text, std::string_view format, double (&out)[3])
{
    int count = 0;
    std::size_t at = 0;
    for (std::size_t f = 0; f < format.size(); ++f) {
        if (format[f] != '%' || f + 1 >= format.size()) {
            if (at >= text.size() || text[at] != format[f])
                return count;
            ++at;
            continue;
        }
        const char conversion = format[++f];
        while (at < text.size() && is_blank(text[at]))
            ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            negative = text[at++] == '-';
        const char* first = text.data() + at;
        const char* last = text.data() + text.size();
        double value = 0;
        std::from_chars_result read{};
        if (conversion == 'd') {
            std::int64_t n = 0;
            read = std::from_chars(first, last, n);
            if (read.ec == std::errc() && (n > std::numeric_limits<std::int32_t>::max()))
                read.ec = std::errc::result_out_of_range;
            value = double(n);
        } else {
            read = std::from_chars(first, last, value, std::chars_format::general);
        }
        if (read.ec != std::errc() || count >= 3)
            return count;
        out[count++] = negative ? -value : value;
        at = std::size_t(read.ptr - text.data());
    }
    return count;
}

// The value text read once in the ways the term rules ask for.
struct value_reading {
    const std::string& text;
    std::int32_t integer;  // all its digits, other bytes ignored
    double real;           // the leading real number
    bool numeric;          // only digits, '.' and ','
    bool leading_number;   // begins with a digit, '.', ',' or '-'
    std::optional<date_t> date;

    explicit value_reading(const std::string& v)
        : text(v),
          integer(str::parse_digits(str::text_range(v))),
          real(str::parse_double(str::text_range(v))),
          numeric(std::all_of(v.begin(), v.end(),
                              [](char c) { return str::is_ascii_digit(c) || c == '.' || c == ','; })),
          leading_number(!v.empty()
                         && (str::is_ascii_digit(v[0]) || v[0] == '.' || v[0] == ',' || v[0] == '-'))
    {
        date_t d;
        if (d.parse(v.c_str()) && d.is_valid())
            date = d;
    }

    bool ends_with(const char* suffix) const { return str::iends_with(text.c_str(), suffix); }

    int scan(std::string_view format, double (&out)[3]) const { return scan_numbers(text, format, out); }
};

// The seconds of a clock text "h:m:s" or "m:s"; nothing for other texts.
// The three-part form is tried first, since "1:02:05" also begins with "m:s".
std::optional<double> clock_seconds(const value_reading& v)
{
    double n[3];
    if (v.scan("%d:%d:%d", n) == 3)
        return n[0] * 3600 + n[1] * 60 + n[2];
    if (v.scan("%d:%d", n) == 2)
        return n[0] * 60 + n[1];
    return std::nullopt;
}

// 1-12 for a whole English month name (any case), else 0.
int month_of(const std::string& word)
{
    for (int m = 1; m <= 12; ++m)
        if (word.size() == std::strlen(month_name(m)) && str::icmp(word.c_str(), month_name(m)) == 0)
            return m;
    return 0;
}

file_kind media_of(const std::string& word)
{
    static constexpr struct {
        const char* word;
        file_kind kind;
    } words[] = {
        {"photos", file_kind::photo}, {"photo", file_kind::photo},   {"videos", file_kind::video},
        {"video", file_kind::video},  {"audio", file_kind::audio},   {"media", file_kind::media},
        {"playable", file_kind::playable},
    };
    for (const auto& w : words)
        if (str::icmp(word.c_str(), w.word) == 0)
            return w.kind;
    return file_kind::other;
}

const prop::key* keyword(const std::string& word)
{
    const prop::keyword_map& keywords = prop::search_keywords();
    const auto found = keywords.find(word.c_str());
    return found != keywords.end() ? found->second : nullptr;
}

// Makes terms from tokens and adds them, or the related item, to the query.
class term_reader {
public:
    explicit term_reader(search_t& query) : m_query(query) {}

    void add(const search_token& token);

private:
    search_term from_token(const search_token& token) const;
    void add_term(search_term term);
    void add_value(const search_token& token, prop::key_val value);
    void add_bare(const search_token& token, term_kind kind, const prop::key* key, std::int32_t number);
    void add_unkeyed(const search_token& token, const value_reading& v);
    void add_date_key(const search_token& token, const prop::key* key, const value_reading& v);
    void add_keyed(const search_token& token, const prop::key* key, const value_reading& v);
    void add_duration(const search_token& token, const value_reading& v);

    search_t& m_query;
};

search_term term_reader::from_token(const search_token& token) const
{
    search_term term;
    term.positive = token.positive;
    term.approximate = token.approximate;
    term.join = token.join;
    term.less = token.less;
    term.greater = token.greater;
    term.equal = token.equal;
    term.open = token.open;
    term.close = token.close;
    return term;
}

void term_reader::add_term(search_term term)
{
    if (term.kind == term_kind::property && term.value.is_empty())
        term.kind = term_kind::presence;
    m_query.terms.push_back(std::move(term));
}

void term_reader::add_value(const search_token& token, prop::key_val value)
{
    search_term term = from_token(token);
    term.kind = term_kind::property;
    term.value = value;
    add_term(std::move(term));
}

// A term that takes no operators from its token: presence terms of
// "with"/"without", flag terms and month names after a date key.
void term_reader::add_bare(const search_token& token, term_kind kind, const prop::key* key,
                           std::int32_t number)
{
    search_term term;
    term.kind = kind;
    term.positive = kind != term_kind::presence || str::icmp(token.key.c_str(), "without") != 0;
    term.value = prop::key_val(key);
    if (kind == term_kind::flag)
        term.flag = number;
    else
        term.number = number;
    m_query.terms.push_back(std::move(term));
}

void term_reader::add(const search_token& token)
{
    const std::string& key_text = token.key;
    const std::string& value = token.value;
    if (key_text == "@" && !token.quoted) {
        const file_kind media = media_of(value);
        if (media != file_kind::other) {
            search_term term = from_token(token);
            term.kind = term_kind::media;
            term.media = media;
            m_query.terms.push_back(std::move(term));
            return;
        }
    }
    const prop::key* key = key_text == "@" ? nullptr : keyword(key_text);
    if (!key) {
        if (str::icmp(key_text.c_str(), "without") == 0 || str::icmp(key_text.c_str(), "with") == 0) {
            const prop::key* named = keyword(value);
            add_bare(token, term_kind::presence, named ? named : prop::null, 0);
            return;
        }
        if (str::icmp(key_text.c_str(), "related") == 0) {
            const file_path related(value);
            m_query.related_folder = related.folder();
            m_query.related_name = related.name();
            return;
        }
    }
    if (key_text == "@") {
        if (str::icmp(value.c_str(), "action") == 0)
            add_bare(token, term_kind::flag, prop::null, flag_action);
        else if (str::icmp(value.c_str(), "delete") == 0)
            add_bare(token, term_kind::flag, prop::null, flag_delete);
        return;
    }
    const value_reading v(value);
    if (!key)
        add_unkeyed(token, v);
    else if (key == prop::created || key == prop::modified)
        add_date_key(token, key, v);
    else
        add_keyed(token, key, v);
}

void term_reader::add_unkeyed(const search_token& token, const value_reading& v)
{
    double n[3];
    if (const auto seconds = clock_seconds(v)) {
        add_value(token, prop::key_val::of_int(prop::duration, saturate(*seconds)));
    } else if (v.date) {
        add_value(token, prop::key_val::of_int(prop::created, v.date->to_seconds_since_2000()));
    } else if (v.numeric && v.integer >= 1 && v.integer <= 5) {
        add_value(token, prop::key_val::of_int(prop::rating, v.integer));
    } else if (v.numeric && v.integer >= 1801 && v.integer <= 2099) {
        search_term term = from_token(token);
        term.kind = term_kind::year;
        term.value = prop::key_val(prop::created);
        term.number = v.integer;
        add_term(std::move(term));
    } else if (const int month = month_of(v.text)) {
        search_term term = from_token(token);
        term.kind = term_kind::month;
        term.value = prop::key_val(prop::created);
        term.number = month;
        add_term(std::move(term));
    } else if (v.ends_with("khz")) {
        add_value(token, prop::key_val::of_int(prop::sample_rate, saturate(std::trunc(v.real * 1000))));
    } else if (v.ends_with("hz")) {
        add_value(token, prop::key_val::of_int(prop::sample_rate, v.integer));
    } else if (v.ends_with("kb") || v.ends_with("mb") || v.ends_with("gb")) {
        add_keyed(token, prop::size, v);
    } else if (v.scan("f/%f", n) == 1) {
        add_value(token, prop::key_val::of_real(prop::f_number, to_float(n[0])));
    } else if (v.scan("ISO%d", n) == 1) {
        add_value(token, prop::key_val::of_int(prop::iso, saturate(n[0])));
    } else if (v.scan("%dx%d", n) == 2) {
        add_value(token, prop::key_val::of_pair(prop::dimensions, saturate(n[0]), saturate(n[1])));
    } else if (v.scan("%f/%fs", n) == 2) {
        add_value(token, prop::key_val::of_real(prop::exposure, to_float(n[0] / n[1])));
    } else if (v.leading_number && v.ends_with("s")) {
        add_value(token, prop::key_val::of_real(prop::exposure, to_float(v.real)));
    } else {
        search_term term = from_token(token);
        term.kind = term_kind::text;
        term.text = v.text;
        add_term(std::move(term));
    }
}

void term_reader::add_date_key(const search_token& token, const prop::key* key, const value_reading& v)
{
    if (v.numeric) {
        search_term term = from_token(token);
        const bool year = v.integer >= 1801 && v.integer <= 2099;
        term.kind = year ? term_kind::year : term_kind::within_days;
        term.value = prop::key_val(key);
        term.number = v.integer;
        add_term(std::move(term));
    } else if (const int month = month_of(v.text)) {
        add_bare(token, term_kind::month, key, month);
    } else if (v.date) {
        add_value(token, prop::key_val::of_int(key, v.date->to_seconds_since_2000()));
    }
}

void term_reader::add_keyed(const search_token& token, const prop::key* key, const value_reading& v)
{
    double n[3];
    if (key == prop::tag || key->type == prop::value_type::text) {
        if (v.text.size() > max_interned_value)
            return;
        const str::cached text = str::string_pool::instance().intern(str::text_range(v.text));
        add_value(token, prop::key_val::of_text(key, text));
    } else if (key == prop::f_number || key == prop::aperture) {
        const double f = v.scan("f/%f", n) == 1 ? n[0] : v.real;
        add_value(token, prop::key_val::of_real(prop::f_number, to_float(f)));
    } else if (key == prop::exposure) {
        const double t = v.scan("%f/%fs", n) == 2 ? n[0] / n[1] : v.real;
        add_value(token, prop::key_val::of_real(key, to_float(t)));
    } else if (key == prop::sample_rate) {
        const std::int32_t hz = v.ends_with("khz") ? saturate(std::trunc(v.real * 1000)) : v.integer;
        add_value(token, prop::key_val::of_int(key, hz));
    } else if (key == prop::duration) {
        add_duration(token, v);
    } else if (key == prop::size) {
        const double scale = v.ends_with("gb") ? 1073741824.0
            : v.ends_with("mb")                ? 1048576.0
            : v.ends_with("kb")                ? 1024.0
                                               : 1.0;
        add_value(token, prop::key_val::of_real(key, to_float(std::trunc(v.real * scale))));
    } else {
        switch (key->type) {
        case prop::value_type::integer:
            add_value(token, prop::key_val::of_int(key, v.integer));
            break;
        case prop::value_type::unsigned_integer:
            add_value(token, prop::key_val::of_uint(key, std::uint32_t(v.integer)));
            break;
        case prop::value_type::real:
        case prop::value_type::size:
            add_value(token, prop::key_val::of_real(key, to_float(v.real)));
            break;
        case prop::value_type::date:
            add_value(token, prop::key_val::of_int(key, v.date ? v.date->to_seconds_since_2000() : 0));
            break;
        default:
            break;  // keys without a value or with number pairs give no term
        }
    }
}

// Duration values in seconds: "h:m:s", "m:s", or a number of seconds,
// minutes, hours or days, which is approximate.
void term_reader::add_duration(const search_token& token, const value_reading& v)
{
    search_term term = from_token(token);
    term.kind = term_kind::property;
    double seconds = 0;
    if (const auto clock = clock_seconds(v)) {
        seconds = *clock;
    } else {
        term.approximate = true;
        const double unit = v.ends_with("minutes") ? 60 : v.ends_with("hours") ? 3600
            : v.ends_with("days")                  ? 86400
                                                   : 1;
        seconds = v.integer * unit;
    }
    term.value = prop::key_val::of_int(prop::duration, saturate(seconds));
    add_term(std::move(term));
}

// A word that can belong to a date typed with blanks ("14 Jul 2019"):
// no key, no quotes; after the date's first word no operator of its own,
// and no ')' before the date's last word.
bool is_date_word(const search_token& t, bool first, bool last)
{
    if (!t.key.empty() || t.quoted || (!last && t.close != 0))
        return false;
    return first || (t.positive && !t.approximate && t.join == join_implicit && !t.less && !t.greater && !t.equal &&
                     t.open == 0);
}

bool has_letter(const std::string& word)
{
    return std::any_of(word.begin(), word.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b | 0x20) >= 'a' && (b | 0x20) <= 'z' ? true : b >= 0x80;
    });
}

// 1-12 for the first three letters or more of an English month name ("Jul",
// "Sept"), any case, else 0.
int month_of_abbreviation(const std::string& word)
{
    if (word.size() < 3)
        return 0;
    for (int m = 1; m <= 12; ++m) {
        const std::string_view name = month_name(m);
        if (word.size() <= name.size() && str::icmp_range(word, name.substr(0, word.size())) == 0)
            return m;
    }
    return 0;
}

// The `count` words from `at` as one text: blanks between them, and the
// comma a weekday takes before a four-word date ("Sunday, 14 Jul 2019").
std::string date_text(const std::vector<search_token>& tokens, std::size_t at, std::size_t count)
{
    std::string text = tokens[at].value;
    for (std::size_t k = 1; k < count; ++k)
        text.append(k == 1 && count == 4 ? ", " : " ").append(tokens[at + k].value);
    return text;
}

// Joins the words of a date typed with blanks, as the program shows dates
// ("14 Jul 2019", "Sunday, 14 Jul 2019", "15 July 2019"), into one token,
// the first word's operators and the last word's ')' kept; such a run has
// a word with letters and reads as a date. A month's short name before a
// year ("Jul 2019") becomes the month's name, so it reads as the month of
// that year, as "July 2019" does.
void join_date_words(std::vector<search_token>& tokens)
{
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        for (const std::size_t count : {std::size_t(4), std::size_t(3)}) {
            if (i + count > tokens.size())
                continue;
            bool words = true, letters = false;
            for (std::size_t k = 0; k < count; ++k) {
                words = words && is_date_word(tokens[i + k], k == 0, k + 1 == count);
                letters = letters || has_letter(tokens[i + k].value);
            }
            date_t date;
            const std::string text = words && letters ? date_text(tokens, i, count) : std::string();
            if (text.empty() || !date.parse(text.c_str()) || !date.is_valid())
                continue;
            tokens[i].value = text;
            tokens[i].close = tokens[i + count - 1].close;
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i + 1),
                         tokens.begin() + static_cast<std::ptrdiff_t>(i + count));
            break;
        }
        if (i + 1 < tokens.size() && is_date_word(tokens[i], true, false) && is_date_word(tokens[i + 1], false, true)) {
            const int month = month_of(tokens[i].value) ? 0 : month_of_abbreviation(tokens[i].value);
            const std::int32_t year = str::parse_digits(str::text_range(tokens[i + 1].value));
            const bool year_word = std::all_of(tokens[i + 1].value.begin(), tokens[i + 1].value.end(),
                                               [](char c) { return str::is_ascii_digit(c); });
            if (month != 0 && year_word && year >= 1801 && year <= 2099)
                tokens[i].value = month_name(month);
        }
    }
}

// Repeated single-valued keys ask for either value: "rating:4 rating:5" is
// rating 4 or 5, while tags (multi-valued) keep asking for all. Queries with
// parentheses keep the joins as typed.
void join_repeated_keys(std::vector<search_term>& terms)
{
    if (terms.size() < 2)
        return;
    if (std::any_of(terms.begin(), terms.end(), [](const search_term& t) { return t.open > 0; }))
        return;
    for (auto later = terms.begin() + 1; later != terms.end(); ++later) {
        if (later->kind != term_kind::property || later->join != join_implicit
            || later->value.key->is_multi_valued())
            continue;
        const bool repeated = std::any_of(terms.begin(), later, [&](const search_term& t) {
            return t.kind == term_kind::property && t.value.key == later->value.key;
        });
        if (repeated)
            later->join = join_or;
    }
}

// "~" is the home folder and "~/..." a folder in it; other texts are kept.
std::string expand_home(const std::string& text)
{
    if (text != "~" && !text.starts_with("~/"))
        return text;
    return platform::home_folder() + text.substr(1);
}

// A folder text followed by a tag, a flag or a wildcard word, or with a
// blank after a separator, is a search rather than a folder.
bool is_folder_only(const std::string& text)
{
    static constexpr std::string_view search_marks[] = {" #", " @", " *", "** ", "**/ ", "/ "};
    const bool marked = std::any_of(std::begin(search_marks), std::end(search_marks),
                                    [&](std::string_view mark) { return text.find(mark) != std::string::npos; });
    return !marked && is_existing_folder_text(expand_home(text).c_str());
}

item_selector selector_of(const std::string& text)
{
    item_selector selector;
    selector.parse(expand_home(text).c_str());
    return selector;
}

}  // namespace

search_t search_t::parse(std::string_view text)
{
    search_t query;
    const std::string trimmed = str::trim(str::text_range(text)).str();
    if (is_folder_only(trimmed)) {
        query.selectors.push_back(selector_of(trimmed));
        return query;
    }
    term_reader reader(query);
    std::vector<search_token> tokens = search_tokenizer().tokenize(trimmed);
    join_date_words(tokens);
    for (const search_token& token : tokens) {
        if (token.key.empty() && is_existing_folder_text(expand_home(token.value).c_str()))
            query.selectors.push_back(selector_of(token.value));
        else
            reader.add(token);
    }
    join_repeated_keys(query.terms);
    return query;
}

}  // namespace te
