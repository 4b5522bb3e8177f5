// catalogue/search_term.cpp: text form and order of search terms.
#include "catalogue/search_term.h"

#include "foundation/words.h"
#include "metadata/media_words.h"

#include <algorithm>
#include <charconv>

namespace te {
namespace {

// Returns -1, 0 or 1 using nothing but "<", so it works for enums and bools and cannot overflow as
// a subtraction could. For 2 and 5 it is 0 - 1 = -1.
template <class T>
int compare_values(T a, T b)
{
    return (b < a) - (a < b);
}

void append_number(std::string& out, std::int32_t n)
{
    // The longest value, "-2147483648", takes 11 characters, so 16 are enough and the conversion
    // cannot fail. No terminator is written, hence the append up to the end pointer.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// "modified:" before a year or month of the Modified key; nothing for Created.
void append_date_key(std::string& out, const prop::key* key)
{
    if (key == prop::modified)
        out += "modified:";
}

void append_value(std::string& out, const prop::key_val& value)
{
    // The tokenizer turns '#' into the key "tag", so a tag is written without its key name.
    if (value.key == prop::tag) {
        out += '#';
    } else if (value.key != prop::dimensions) {
        // Dimensions read back only without a key ("640x480").
        out += value.key->name;
        out += ':';
    }
    char buffer[64];
    const std::string_view text = value.format(buffer, sizeof buffer, /*approximate=*/false,
                                               /*compact=*/true);
    // After a key's ':' the tokenizer reads "-" before a digit or '.' as the
    // value's sign, so "Longitude:-0.12" needs no quotes.
    const bool signed_number = text.size() > 1 && text[0] == '-'
        && ((text[1] >= '0' && text[1] <= '9') || text[1] == '.') && value.key != prop::dimensions;
    // The sign is written outside the quoting, because quote_search_text encloses any text that
    // holds a '-'. "-0.12" becomes '-' followed by "0.12".
    if (signed_number) {
        out += '-';
        out += quote_search_text(text.substr(1));
        return;
    }
    out += quote_search_text(text);
}

}  // namespace

bool search_term::is_plain() const
{
    return positive && !approximate && join == join_implicit && !less && !greater && !equal
        && open == 0 && close == 0;
}

bool search_term::is_date_term() const
{
    // A property term is judged by the type of its key and therefore needs one; the other date
    // kinds are decided without looking at the key.
    switch (kind) {
    case term_kind::property: return value.key->type == prop::value_type::date;
    case term_kind::year:
    case term_kind::month:
    case term_kind::within_days: return true;
    default: return false;
    }
}

void search_term::append_text(std::string& out) const
{
    // The blank lets a whole query be built by calling this for one term after another on the same
    // string.
    if (!out.empty())
        out += ' ';
    if (join == join_or)
        out += "or ";
    else if (join == join_and)
        out += "and ";  // written so that "a and b" reads back as it was
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    out.append(std::size_t(std::max(open, 0)), '(');
    if (approximate)
        out += '~';
    if (less)
        out += '<';
    if (greater)
        out += '>';
    if (equal)
        out += '=';
    // The tokenizer skips this blank and keeps the operators for the word that follows. An "or"
    // join, one open group, approximate, greater and equal give "or (~>= " before the term.
    if (less || greater || equal)
        out += ' ';
    // Presence carries its negation in the word itself, so no '-' is written for it.
    if (kind == term_kind::presence) {
        out += positive ? "with:" : "without:";
        out += value.key->name;
    } else {
        if (!positive)
            out += '-';
        switch (kind) {
        case term_kind::text:
            out += quote_search_text(text);
            break;
        case term_kind::property:
            append_value(out, value);
            break;
        case term_kind::media:
            out += '@';
            out += prop::media_type_name(int(media), /*plural=*/false);
            break;
        case term_kind::year:
            append_date_key(out, value.key);
            append_number(out, number);
            break;
        case term_kind::month:
            append_date_key(out, value.key);
            out += month_name(number);
            break;
        case term_kind::within_days:
            // Created is spelled out here, unlike for years and months: 30 days give "created:30",
            // whereas a bare "30" is how a year term is written.
            out += value.key == prop::modified ? "modified:" : "created:";
            append_number(out, number);
            break;
        case term_kind::flag:
            if (flag == flag_action)
                out += "@action";
            else if (flag != flag_none)
                out += "@delete";
            break;
        case term_kind::presence:
            break;
        }
    }
    // Closing parentheses must come after the term, since the tokenizer counts a ')' on the token
    // whose word is still pending.
    out.append(std::size_t(std::max(close, 0)), ')');
}

int search_term::compare(const search_term& other) const
{
    // The first difference decides, so the sequence of this array is the sort order. Since false
    // sorts before true, negated terms come ahead of positive ones. A new field has to be added
    // here, or terms differing only in it compare as equal.
    const int orders[] = {
        compare_values(kind, other.kind),
        compare_values(media, other.media),
        compare_values(number, other.number),
        compare_values(flag, other.flag),
        compare_values(positive, other.positive),
        compare_values(approximate, other.approximate),
        compare_values(join, other.join),
        compare_values(less, other.less),
        compare_values(greater, other.greater),
        compare_values(equal, other.equal),
        compare_values(open, other.open),
        compare_values(close, other.close),
        compare_values(text.compare(other.text), 0),
    };
    for (const int o : orders)
        if (o != 0)
            return o;
    return value.compare(other.value, /*approximate=*/false);
}

std::string quote_search_text(std::string_view text)
{
    const bool special = text.find_first_of(" \t'\"!-~#@") != std::string_view::npos;
    // The tokenizer keeps a ':' in a word only after digits and colons
    // ("12:30"); any other ':' would end the word or be dropped.
    const std::size_t last_colon = text.rfind(':');
    // Checking what precedes the last colon covers the earlier ones too: "1:a:2" has "1:a" before
    // it, and the 'a' forces quotes. In "12:30" only "12" precedes it, so the text stays bare.
    const bool odd_colon = last_colon != std::string_view::npos
        && (last_colon == 0 || text.substr(0, last_colon).find_first_not_of("0123456789:") != std::string_view::npos);
    if (!special && !odd_colon)
        return std::string(text);
    return str::quoted(text);
}

const char* month_name(int month)
{
    static constexpr const char* names[] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};
    // Month 0 gives "January" and 13 gives "December". The names are static, so the pointer stays
    // valid.
    return names[std::clamp(month, 1, 12) - 1];
}

}  // namespace te
