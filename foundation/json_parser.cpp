// foundation/json_parser.cpp: the byte-at-a-time JSON state machine.
#include "foundation/json_parser.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <limits>
#include <new>

namespace te::util::json {

// The order of the enumerators is part of the logic. is_number_state and is_unicode_state test
// ranges from minus to exponent_digits and from unicode_1 to surrogate_u, and step_unicode moves
// to the next digit by adding 1 to the state. A state put inside one of these ranges is sent to
// that range's step function, and one put between unicode_1 and unicode_4 would change how many
// digits are read.
enum class json_parser::state : std::uint8_t {
    start,           // before the document
    done,            // after a value (a number or keyword may still be pending)
    object_open,     // after '{'
    key_expected,    // after ',' in an object
    colon_expected,  // after a member name
    value_expected,  // after ':' or after ',' in an array
    array_open,      // after '['
    in_string,
    escape,          // after '\' in a string
    unicode_1, unicode_2, unicode_3, unicode_4,  // the digits of \uXXXX
    surrogate_backslash,  // after a high surrogate: '\' must follow
    surrogate_u,          // then 'u'
    minus, zero, integer_digits, point, fraction_digits,
    exponent, exponent_sign, exponent_digits,
    keyword,        // inside true, false or null
    comment_slash,  // after '/': '*' must follow
    comment_body,
    comment_star,   // after '*' inside a comment
};

namespace {

using state = json_parser::state;

// Character classes: the first look-up of every byte.
enum cls : int {
    // Negative, so it can't collide with a real class; the table therefore stores signed char. A
    // byte of this class is refused in every state, before step() sees it.
    c_none = -1,
    c_space, c_white, c_lcurly, c_rcurly, c_lsquare, c_rsquare, c_colon, c_comma,
    c_quote, c_backslash, c_slash, c_plus, c_minus, c_point, c_star, c_zero, c_digit,
    // c_low_a to c_low_f must stay adjacent and in this order, because is_hex_digit tests them as
    // a range.
    c_low_a, c_low_b, c_low_c, c_low_d, c_low_e, c_low_f, c_low_l, c_low_n, c_low_r,
    c_low_s, c_low_t, c_low_u, c_upper_abcdf, c_upper_e, c_other,
};

// Built at compile time for the 128 ASCII codes only; feed() gives larger bytes c_other without a
// look-up. The loop first fills in a default, and the assignments after it override single
// entries, so they must come later.
constexpr std::array<signed char, 128> make_class_table()
{
    std::array<signed char, 128> t{};
    for (int i = 0; i < 128; ++i)
        t[i] = i < 32 ? c_none : c_other;
    // Kept apart from the plain space because strings treat them differently: step_string stores a
    // space but refuses tab, line feed and carriage return. Between tokens is_blank accepts both
    // classes.
    t['\t'] = t['\n'] = t['\r'] = c_white;
    t[' '] = c_space;
    t['{'] = c_lcurly; t['}'] = c_rcurly; t['['] = c_lsquare; t[']'] = c_rsquare;
    t[':'] = c_colon; t[','] = c_comma; t['"'] = c_quote; t['\\'] = c_backslash;
    t['/'] = c_slash; t['+'] = c_plus; t['-'] = c_minus; t['.'] = c_point; t['*'] = c_star;
    t['0'] = c_zero;
    for (int d = '1'; d <= '9'; ++d)
        t[d] = c_digit;
    t['a'] = c_low_a; t['b'] = c_low_b; t['c'] = c_low_c; t['d'] = c_low_d;
    t['e'] = c_low_e; t['f'] = c_low_f; t['l'] = c_low_l; t['n'] = c_low_n;
    t['r'] = c_low_r; t['s'] = c_low_s; t['t'] = c_low_t; t['u'] = c_low_u;
    t['A'] = t['B'] = t['C'] = t['D'] = t['F'] = c_upper_abcdf;
    t['E'] = c_upper_e;
    return t;
}

constexpr auto class_table = make_class_table();

bool is_blank(int c) { return c == c_space || c == c_white; }
bool is_digit(int c) { return c == c_zero || c == c_digit; }
bool is_exponent_mark(int c) { return c == c_low_e || c == c_upper_e; }

bool is_hex_digit(int c)
{
    return is_digit(c) || (c >= c_low_a && c <= c_low_f) || c == c_upper_abcdf || c == c_upper_e;
}

// Expects a byte that is_hex_digit has accepted. Setting bit 0x20 turns an upper-case letter into
// its lower-case form, so 'F' (0x46) becomes 'f' (0x66) and gives 5 + 10 = 15.
unsigned hex_value(unsigned char byte)
{
    if (byte <= '9')
        return byte - '0';
    return (byte | 0x20) - 'a' + 10;
}

bool is_number_state(state s) { return s >= state::minus && s <= state::exponent_digits; }
bool is_unicode_state(state s) { return s >= state::unicode_1 && s <= state::surrogate_u; }

// Writes one to four bytes depending on the size of the code point: U+00E9 becomes C3 A9, U+20AC
// becomes E2 82 AC. It doesn't check for surrogates itself; put_unit refuses unpaired ones and
// combines pairs before calling.
void append_utf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The meaning of an escaped byte other than 'u'; 0 when it has none.
char escaped_byte(unsigned char byte)
{
    switch (byte) {
    case '"': case '/': case '\\': return static_cast<char>(byte);
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
    }
}

}  // namespace

// The handler is only stored here and not called, so an object that implements the events may pass
// itself while it is still being constructed, as State does with its m_parser member.
json_parser::json_parser(json_events_i& events)
    : m_events(events), m_state(state::start), m_comment_return(state::start)
{
    // Room for the bottom entry plus max_depth containers, which is the largest size push()
    // allows, so the stack doesn't reallocate during a parse.
    m_modes.reserve(max_depth + 1);
    // The bottom entry stands for the level outside every container. It lets the other methods
    // read m_modes.back() without an empty check, and pop() refuses to remove it.
    m_modes.push_back(mode::done);
    m_buffer.reserve(3500);
}

platform::result<void> json_parser::feed(std::string_view bytes)
{
    for (char byte : bytes)
        if (!feed(static_cast<unsigned char>(byte)))
            return outcome();
    // Success means only that no byte was refused, not that the document is complete: after "[1"
    // the result is success although the array is still open and the 1 has not been reported. An
    // empty view returns the outcome so far.
    return outcome();
}

platform::result<void> json_parser::outcome() const
{
    switch (m_fault) {
    case fault::none: return platform::result<void>::success();
    case fault::invalid_character: return platform::result<void>::failure(EBADMSG, "json: invalid character");
    case fault::invalid_keyword: return platform::result<void>::failure(EBADMSG, "json: invalid keyword");
    case fault::invalid_escape: return platform::result<void>::failure(EBADMSG, "json: invalid escape");
    case fault::invalid_unicode: return platform::result<void>::failure(EBADMSG, "json: invalid unicode escape");
    case fault::invalid_number: return platform::result<void>::failure(EBADMSG, "json: invalid number");
    case fault::nesting_too_deep: return platform::result<void>::failure(EBADMSG, "json: nesting deeper than 20 containers");
    case fault::unbalanced: return platform::result<void>::failure(EBADMSG, "json: unbalanced brackets");
    case fault::member_name_expected: return platform::result<void>::failure(EBADMSG, "json: member name expected");
    case fault::colon_expected: return platform::result<void>::failure(EBADMSG, "json: colon expected");
    case fault::out_of_memory: return platform::result<void>::failure(ENOMEM, "json: out of memory");
    }
    // Each enumerator returns inside the switch; this covers the path after it.
    return platform::result<void>::failure(EBADMSG, "json: refused");
}

bool json_parser::feed(unsigned char byte)
{
    // The first fault sticks. Later bytes leave the state, the buffer and the handler untouched.
    if (m_fault != fault::none)
        return false;
    // Bytes from 128 up, such as the parts of a UTF-8 sequence, are all c_other: copied unchanged
    // inside strings, skipped in comments, and refused elsewhere.
    const int c = byte < 128 ? int{class_table[byte]} : int{c_other};
    // Covers the handler's events too, since they are called from within step(). A std::bad_alloc
    // from either side becomes a fault; other exceptions pass through to the caller.
    try {
        if (c == c_none)
            return refuse_in_state();
        return step(c, byte);
    } catch (const std::bad_alloc&) {
        return refuse(fault::out_of_memory);
    }
}

bool json_parser::refuse(fault why)
{
    m_fault = why;
    return false;
}

// The error of a byte that the current state has no transition for.
bool json_parser::refuse_in_state()
{
    switch (m_state) {
    case state::object_open:
    case state::key_expected: return refuse(fault::member_name_expected);
    case state::colon_expected: return refuse(fault::colon_expected);
    case state::array_open: return refuse(fault::unbalanced);
    case state::escape: return refuse(fault::invalid_escape);
    case state::keyword: return refuse(fault::invalid_keyword);
    default: break;
    }
    if (is_unicode_state(m_state))
        return refuse(fault::invalid_unicode);
    if (is_number_state(m_state))
        return refuse(fault::invalid_number);
    return refuse(fault::invalid_character);
}

// Picks the step function by the current state. Strings, keywords, comments, unicode escapes and
// numbers each have their own; what remains are the states between tokens, handled by
// step_structure and step_value_start.
bool json_parser::step(int c, unsigned char byte)
{
    switch (m_state) {
    case state::in_string:
    case state::escape: return step_string(c, byte);
    case state::keyword: return step_keyword(byte);
    case state::comment_slash:
    case state::comment_body:
    case state::comment_star: return step_comment(c);
    default: break;
    }
    if (is_unicode_state(m_state))
        return step_unicode(c, byte);
    if (is_number_state(m_state))
        return step_number(c, byte);
    // step_structure returns false for two reasons: it refused the byte, or the byte may begin a
    // value. The fault tells them apart; without that test a refused byte would be tried again as
    // a value and could overwrite the first fault.
    return step_structure(c) || (m_fault == fault::none && step_value_start(c, byte));
}

// Blanks, comments, brackets, braces, commas and colons between tokens.
// Returns false without an error when the byte may start a value instead.
bool json_parser::step_structure(int c)
{
    if (is_blank(c))
        return true;
    if (c == c_slash)
        return begin_comment();
    switch (m_state) {
    // Only a container may open the document, so a scalar at the top level is refused at its first
    // byte.
    case state::start:
        if (c == c_lcurly || c == c_lsquare)
            return open_container(c == c_lcurly);
        if (c == c_rcurly || c == c_rsquare)
            return refuse(fault::unbalanced);
        return refuse(fault::invalid_character);
    // A number or keyword may still be pending here, as in "[1 ,2]". separate() and
    // close_container() report it first. A second value without a comma, as in "[1 2]", is
    // refused.
    case state::done:
        if (c == c_comma)
            return separate();
        if (c == c_rcurly || c == c_rsquare)
            return close_container(c == c_rcurly);
        return refuse(fault::invalid_character);
    case state::object_open:
        // An empty object closes only from object_open. After a comma the state is key_expected,
        // so the brace in {"a":1,} fails the quote test below.
        if (c == c_rcurly)
            return close_container(/*object=*/true);
        [[fallthrough]];
    case state::key_expected:
        if (c != c_quote)
            return refuse(fault::member_name_expected);
        m_buffer.clear();
        m_token = token::string;
        m_state = state::in_string;
        return true;
    case state::colon_expected:
        if (c != c_colon || m_modes.back() != mode::key)
            return refuse(fault::colon_expected);
        // From here to the next comma the top mode is object, which makes step_string report a
        // string as a value and not as a member name.
        m_modes.back() = mode::object;
        m_state = state::value_expected;
        return true;
    case state::array_open:
        if (c == c_rsquare)
            return close_container(/*object=*/false);
        // Leaves the byte to step_value_start, as the first element of the array. value_expected
        // takes the same way out through the default case.
        return false;
    default:
        return false;
    }
}

// The first byte of a value, in the states that expect one.
bool json_parser::step_value_start(int c, unsigned char byte)
{
    const state before = m_state;
    switch (c) {
    case c_lcurly: return open_container(/*object=*/true);
    case c_lsquare: return open_container(/*object=*/false);
    case c_quote:
        m_buffer.clear();
        m_token = token::string;
        m_state = state::in_string;
        return true;
    case c_minus: m_state = state::minus; break;
    case c_zero: m_state = state::zero; break;
    case c_digit: m_state = state::integer_digits; break;
    // The first letter is already consumed, so m_keyword points at the letters still to come.
    // step_keyword advances it through the literal.
    case c_low_t: m_token = token::yes; m_keyword = "rue"; m_state = state::keyword; return true;
    case c_low_f: m_token = token::no; m_keyword = "alse"; m_state = state::keyword; return true;
    case c_low_n: m_token = token::null; m_keyword = "ull"; m_state = state::keyword; return true;
    default:
        return before == state::array_open ? refuse(fault::unbalanced)
                                           : refuse(fault::invalid_character);
    }
    // A number starts out as an integer; step_number changes the token to real when it meets a
    // decimal point or an exponent mark.
    m_token = token::integer;
    m_buffer.clear();
    m_buffer += static_cast<char>(byte);
    return true;
}

bool json_parser::step_string(int c, unsigned char byte)
{
    if (m_state == state::escape) {
        if (byte == 'u') {
            m_unit = 0;
            m_state = state::unicode_1;
            return true;
        }
        const char meaning = escaped_byte(byte);
        if (!meaning)
            return refuse(fault::invalid_escape);
        m_buffer += meaning;
        m_state = state::in_string;
        return true;
    }
    // Only tab, line feed and carriage return need a test here, because feed() has already refused
    // the other control bytes below 32.
    if (c == c_white)
        return refuse(fault::invalid_character);
    if (c == c_backslash) {
        m_state = state::escape;
        return true;
    }
    if (c != c_quote) {
        m_buffer += static_cast<char>(byte);
        return true;
    }
    if (m_modes.back() == mode::key) {
        // The handler gets a view of m_buffer, which is cleared a few lines below, so it must copy
        // any text it wants to keep.
        m_events.member_name(m_buffer);
        m_state = state::colon_expected;
    } else {
        m_events.string(m_buffer);
        m_state = state::done;
    }
    m_buffer.clear();
    // Strings are reported at once, so the token must not stay pending for emit_value() at the
    // next comma or bracket.
    m_token = token::none;
    return true;
}

// The four hex digits of \uXXXX and the "\u" that must follow a high surrogate.
bool json_parser::step_unicode(int c, unsigned char byte)
{
    if (m_state == state::surrogate_backslash) {
        if (c != c_backslash)
            return refuse(fault::invalid_unicode);
        m_state = state::surrogate_u;
        return true;
    }
    if (m_state == state::surrogate_u) {
        if (c != c_low_u)
            return refuse(fault::invalid_unicode);
        // Starts the second half of a pair from zero digits. m_high_surrogate keeps the first half
        // until put_unit joins the two.
        m_unit = 0;
        m_state = state::unicode_1;
        return true;
    }
    if (!is_hex_digit(c))
        return refuse(fault::invalid_unicode);
    m_unit = m_unit << 4 | hex_value(byte);
    if (m_state != state::unicode_4) {
        m_state = static_cast<state>(static_cast<int>(m_state) + 1);
        return true;
    }
    return put_unit(m_unit);
}

// Adds one decoded UTF-16 unit to the string, pairing surrogates.
bool json_parser::put_unit(unsigned unit)
{
    const bool is_high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool is_low = unit >= 0xDC00 && unit <= 0xDFFF;
    // Zero means that no high surrogate is waiting, which is unambiguous because a high surrogate
    // is at least 0xD800.
    if (m_high_surrogate) {
        if (!is_low)
            return refuse(fault::invalid_unicode);
        append_utf8(m_buffer, 0x10000 + ((m_high_surrogate & 0x3FFu) << 10 | (unit & 0x3FFu)));
        m_high_surrogate = 0;
    } else if (is_high) {
        m_high_surrogate = static_cast<std::uint16_t>(unit);
        m_state = state::surrogate_backslash;
        // Returns early so that the state stays surrogate_backslash; falling through to in_string
        // would let the string go on with half a pair.
        return true;
    } else if (is_low) {
        return refuse(fault::invalid_unicode);
    } else {
        append_utf8(m_buffer, unit);
    }
    m_state = state::in_string;
    return true;
}

bool json_parser::step_number(int c, unsigned char byte)
{
    // Stores the byte and moves on. The number's text is collected whole and converted in
    // emit_value(). For example, -12.5e+3 passes through minus, integer_digits, point,
    // fraction_digits, exponent, exponent_sign and exponent_digits.
    const auto take = [&](state next) {
        m_buffer += static_cast<char>(byte);
        m_state = next;
        return true;
    };
    switch (m_state) {
    case state::minus:
        if (c == c_zero)
            return take(state::zero);
        if (c == c_digit)
            return take(state::integer_digits);
        break;
    case state::zero:
        if (c == c_point)
            return m_token = token::real, take(state::point);
        // A digit after a leading zero is no valid end of a number, so 01 is refused here.
        return end_number(c);
    case state::integer_digits:
    case state::point:
    case state::fraction_digits:
        if (is_digit(c))
            return take(m_state == state::integer_digits ? state::integer_digits
                                                         : state::fraction_digits);
        if (c == c_point && m_state == state::integer_digits)
            return m_token = token::real, take(state::point);
        if (is_exponent_mark(c))
            return m_token = token::real, take(state::exponent);
        // Reached from point as well, which is how "1." counts as complete.
        return end_number(c);
    case state::exponent:
        if (c == c_plus || c == c_minus)
            return take(state::exponent_sign);
        [[fallthrough]];
    case state::exponent_sign:
        if (is_digit(c))
            return take(state::exponent_digits);
        // A sign or exponent mark without a digit after it, as in "1e+,", is not a complete number
        // and goes to the refusal below.
        break;
    case state::exponent_digits:
        if (is_digit(c))
            return take(state::exponent_digits);
        return end_number(c);
    default:
        break;
    }
    return refuse(fault::invalid_number);
}

// A byte after a complete number: a blank, a separator, a closing bracket or
// brace, or (except after a decimal point or an exponent) a comment.
bool json_parser::end_number(int c)
{
    if (is_blank(c)) {
        // The number stays pending, with its text in m_buffer, until a comma, a closing bracket or
        // brace, or a comment makes emit_value() report it.
        m_state = state::done;
        return true;
    }
    if (c == c_comma)
        return separate();
    if (c == c_rcurly || c == c_rsquare)
        return close_container(c == c_rcurly);
    if (c == c_slash && m_state != state::point && m_state != state::exponent_digits)
        return begin_comment();
    return refuse(fault::invalid_number);
}

bool json_parser::step_keyword(unsigned char byte)
{
    if (byte != static_cast<unsigned char>(*m_keyword))
        return refuse(fault::invalid_keyword);
    // The state becomes done with the last letter, so "truex" fails at the x as an invalid
    // character, not as an invalid keyword.
    if (!*++m_keyword)
        m_state = state::done;
    return true;
}

bool json_parser::begin_comment()
{
    // Must come before the comment starts, so that a value in front of it is reported in document
    // order. With nothing pending it reports nothing.
    emit_value();
    const mode top = m_modes.back();
    if (top == mode::array || top == mode::object) {
        const bool keep = m_state == state::value_expected || m_state == state::array_open;
        m_comment_return = keep ? m_state : state::done;
    } else {
        m_comment_return = m_state;
    }
    m_state = state::comment_slash;
    return true;
}

bool json_parser::step_comment(int c)
{
    switch (m_state) {
    case state::comment_slash:
        if (c != c_star)
            return refuse(fault::invalid_character);
        m_state = state::comment_body;
        return true;
    case state::comment_body:
        if (c == c_star)
            m_state = state::comment_star;
        return true;
    default:
        if (c == c_slash)
            m_state = m_comment_return;
        else if (c != c_star)
            m_state = state::comment_body;
        return true;
    }
}

// The event comes before the push, so a container one level too deep is
// still reported before the parse stops.
bool json_parser::open_container(bool object)
{
    if (object)
        m_events.begin_object();
    else
        m_events.begin_array();
    // A new object starts in mode key because a member name comes first; the colon then switches
    // it to object.
    if (!push(object ? mode::key : mode::array))
        return refuse(fault::nesting_too_deep);
    m_state = object ? state::object_open : state::array_open;
    return true;
}

bool json_parser::close_container(bool object)
{
    // The mode that must be on top for this bracket to match. An object is still in mode key when
    // it closes empty, and in mode object once it has a member with its value.
    const mode expected = !object ? mode::array
                          : m_state == state::object_open ? mode::key
                                                          : mode::object;
    // Reports the last element or member value ahead of the end event. It also runs before the
    // match is checked, so "[1}" reports the 1 and is then refused as unbalanced.
    emit_value();
    if (!pop(expected))
        return refuse(fault::unbalanced);
    if (object)
        m_events.end_object();
    else
        m_events.end_array();
    m_state = state::done;
    return true;
}

bool json_parser::separate()
{
    emit_value();
    switch (m_modes.back()) {
    case mode::array:
        m_state = state::value_expected;
        return true;
    case mode::object:
        // Back to mode key, so the next string is taken as a member name and a colon is accepted
        // after it.
        m_modes.back() = mode::key;
        m_state = state::key_expected;
        return true;
    default:
        // Only the bottom entry is left, so the comma follows the finished top-level container.
        return refuse(fault::invalid_character);
    }
}

// Reports the pending number or keyword, if any. Integers beyond the signed
// 32-bit range are reported as reals so that their value is not lost.
void json_parser::emit_value()
{
    // Takes the token and resets it before calling the handler, so that a value is reported only
    // once even when several bytes could end it, as with a comment and then a comma.
    const token pending = m_token;
    m_token = token::none;
    switch (pending) {
    case token::integer: {
        std::int64_t number = 0;
        const auto [end, ec] = std::from_chars(m_buffer.data(), m_buffer.data() + m_buffer.size(), number);
        // Parsed in 64 bits first, then checked against the 32-bit range: 2147483647 is reported
        // as an integer, while 3000000000 falls through and is read again from the same text as a
        // real. Digits too many for 64 bits set ec and take the same path.
        if (ec == std::errc() && number >= std::numeric_limits<std::int32_t>::min()
            && number <= std::numeric_limits<std::int32_t>::max()) {
            m_events.integer(static_cast<std::int32_t>(number));
            break;
        }
        [[fallthrough]];
    }
    case token::real: {
        double number = 0;
        std::from_chars(m_buffer.data(), m_buffer.data() + m_buffer.size(), number);
        m_events.real(number);
        break;
    }
    case token::null: m_events.null(); break;
    case token::yes: m_events.boolean(true); break;
    case token::no: m_events.boolean(false); break;
    case token::string:
    case token::none: break;
    }
    m_buffer.clear();
}

bool json_parser::push(mode m)
{
    // The size counts the bottom entry, so 20 open containers make 21 entries and the next push is
    // refused.
    if (m_modes.size() > max_depth)
        return false;
    m_modes.push_back(m);
    return true;
}

bool json_parser::pop(mode m)
{
    // Fewer than two entries means that no container is open, as for a stray closing bracket after
    // the document. A mode that differs means the wrong kind of bracket. In both cases the stack
    // stays as it is.
    if (m_modes.size() < 2 || m_modes.back() != m)
        return false;
    m_modes.pop_back();
    return true;
}

}  // namespace te::util::json
