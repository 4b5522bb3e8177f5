// foundation/natural_order.cpp: digit-aware, case- and blank-insensitive order.
#include "foundation/natural_order.h"

#include "foundation/fold.h"
#include "foundation/text.h"

namespace str {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Digit runs of which one starts with '0': compared from the left, as
// fractions are; a run that ends first sorts first.
int compare_left_aligned(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const bool da = is_ascii_digit(*a);
        const bool db = is_ascii_digit(*b);
        if (!da && !db)
            return 0;
        if (!da)
            return -1;
        if (!db)
            return 1;
        if (*a != *b)
            return *a < *b ? -1 : 1;
    }
}

// Whole numbers: the longer run is the larger; for runs of one length the
// first unequal digit decides.
int compare_right_aligned(const char* a, const char* b)
{
    int bias = 0;
    for (;; ++a, ++b) {
        const bool da = is_ascii_digit(*a);
        const bool db = is_ascii_digit(*b);
        if (!da && !db)
            return bias;
        if (!da)
            return -1;
        if (!db)
            return 1;
        if (bias == 0 && *a != *b)
            bias = *a < *b ? -1 : 1;
    }
}

signed char folded_byte(char c)
{
    return static_cast<signed char>(fold_char(static_cast<signed char>(c)));
}

}  // namespace

int natural_compare(const char* a, const char* b)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    for (;; ++a, ++b) {
        while (is_blank(*a))
            ++a;
        while (is_blank(*b))
            ++b;
        if (is_ascii_digit(*a) && is_ascii_digit(*b)) {
            const int runs = *a == '0' || *b == '0' ? compare_left_aligned(a, b) : compare_right_aligned(a, b);
            if (runs != 0)
                return runs;
        }
        if (*a == 0 && *b == 0)
            return 0;
        const signed char fa = folded_byte(*a);
        const signed char fb = folded_byte(*b);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
}

bool starts_with_the(const char* text)
{
    if (text == nullptr)
        return false;
    const char* the = "the";
    for (int i = 0; i < 3; ++i) {
        if (fold_char(text[i]) != the[i])
            return false;
    }
    return is_blank(text[3]) || text[3] == '.';
}

}  // namespace str
