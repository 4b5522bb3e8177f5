// foundation/text_format.cpp: formatting into strings and number reading.
#include "foundation/text_format.h"

#include "foundation/text.h"

#include <bit>
#include <cstdio>
#include <new>

namespace str {

namespace {

// Reads bytes of a range front to back; 0 once it is used up.
class byte_reader {
public:
    explicit byte_reader(text_range text) : m_p(text.begin), m_end(text.end) {}

    char peek() const { return m_p != m_end ? *m_p : '\0'; }
    void skip() { ++m_p; }
    // Skips one `c` when it comes next; true when it did.
    bool take(char c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    bool take_either(char a, char b) { return take(a) || take(b); }
    void skip_blanks()
    {
        while (take(' ') || take('\t')) {
        }
    }
    // -1 after a '-', 1 after a '+' or no sign.
    int take_sign()
    {
        if (take('-'))
            return -1;
        take('+');
        return 1;
    }

private:
    const char* m_p;
    const char* m_end;
};

// Exponents beyond this already make every mantissa infinite or zero; the
// bound keeps the exponent from overflowing on absurd inputs.
constexpr std::int64_t exponent_bound = 100000;

// m * 10^e by repeated multiplication, as stored numbers were always scaled.
double scale(double m, std::int64_t e)
{
    const double near_1e_minus_8 = std::bit_cast<double>(0x3E45798EE2308C3DULL);
    for (; e >= 8; e -= 8)
        m *= 1e8;
    for (; e > 0; --e)
        m *= 10;
    for (; -e >= 8; e += 8)
        m *= near_1e_minus_8;
    for (; e < 0; ++e)
        m *= 0.1;
    return m;
}

}  // namespace

std::string format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string result = format_v(format, arguments);
    va_end(arguments);
    return result;
}

std::string format_v(const char* format, va_list arguments)
{
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return {};
    std::string result;
    try {
        result.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return {};
    }
    std::vsnprintf(result.data(), result.size() + 1, format, arguments);
    return result;
}

const char* format_duration(std::int32_t seconds, char (&out)[32])
{
    const std::int32_t h = seconds / 3600;
    const std::int32_t m = seconds / 60 % 60;
    const std::int32_t s = seconds % 60;
    if (h != 0)
        std::snprintf(out, sizeof out, "%d:%02d:%02d", h, m, s);
    else if (m != 0)
        std::snprintf(out, sizeof out, "%d:%02d", m, s);
    else
        std::snprintf(out, sizeof out, "%d", s);
    return out;
}

std::int32_t parse_digits(text_range text)
{
    std::uint32_t value = 0;
    for (const char* p = text.begin; p != text.end; ++p) {
        if (is_ascii_digit(*p))
            value = value * 10 + static_cast<std::uint32_t>(*p - '0');
    }
    return static_cast<std::int32_t>(value);
}

double parse_double(text_range text)
{
    byte_reader in(text);
    in.skip_blanks();
    const int sign = in.take_sign();
    in.skip_blanks();
    double m = 0;
    std::int64_t e = 0;
    for (; is_ascii_digit(in.peek()); in.skip())
        m = m * 10 + (in.peek() - '0');
    if (in.take('.')) {
        for (; is_ascii_digit(in.peek()); in.skip()) {
            m = m * 10 + (in.peek() - '0');
            e -= e > -exponent_bound ? 1 : 0;
        }
    }
    if (in.take_either('e', 'E')) {
        const int exponent_sign = in.take_sign();
        std::int64_t exponent = 0;
        for (; is_ascii_digit(in.peek()); in.skip()) {
            if (exponent < exponent_bound)
                exponent = exponent * 10 + (in.peek() - '0');
        }
        e += exponent_sign * exponent;
    }
    return sign * scale(m, e);
}

}  // namespace str
