// metadata/property_value.cpp: empty values, order and counted texts of
// key_val. Its display texts are in property_format.cpp.
#include "metadata/property_value.h"

#include "foundation/date.h"
#include "foundation/text.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace prop {
namespace {

// Largest display text of a value, for the order by display text.
constexpr int compare_buffer = 128;
// Counted texts longer than this are left out of the counters.
constexpr std::size_t max_counted_text = 64;

bool is_coordinate(const key* k)
{
    return k == latitude || k == longitude;
}

// Keys whose values order by their display text even when exact.
bool compares_as_shown(const key* k)
{
    return k == megapixels || k == f_number || k == aperture || k == size;
}

// -1 when a is greater, 1 when a is smaller, else 0: larger values first.
template <class T>
int descending(T a, T b)
{
    // Two comparisons avoid a subtraction, which could overflow for signed values or wrap for
    // unsigned ones: 3u against 5u gives 1. A NaN fails both tests and so ties with any value.
    if (a > b)
        return -1;
    if (a < b)
        return 1;
    return 0;
}

int sign_of(int v)
{
    return (v > 0) - (v < 0);
}

// Unsigned byte order of two display texts; a null text sorts last.
int compare_texts(const char* a, const char* b)
{
    // Also covers two null texts, so strcmp below never receives a null pointer.
    if (a == b)
        return 0;
    if (a == nullptr)
        return 1;
    if (b == nullptr)
        return -1;
    return sign_of(std::strcmp(a, b));
}

std::uint64_t day_of(std::int32_t seconds_since_2000)
{
    return te::date_t::from_seconds_since_2000(seconds_since_2000).day_number();
}

int pair_rank(const key_val& e)
{
    // The second number dominates and the first breaks ties: (6000, 4000) ranks as 40006000. Both
    // halves are 16-bit, so the result always fits an int.
    return e.pair_second() * 10000 + e.pair_first();
}

}  // namespace

key_val::key_val(const prop::key* k) : key(k), value{}
{
    // Clears the whole slot through its widest member, because operator== compares all of it and a
    // number fills only the low 4 bytes.
    value.text = nullptr;
    if (is_coordinate(k))
        value.f = 180.0f;
}

key_val key_val::of_int(const prop::key* k, std::int32_t v)
{
    return of_uint(k, static_cast<std::uint32_t>(v));
}

key_val key_val::of_uint(const prop::key* k, std::uint32_t v)
{
    key_val e(k);
    e.value.text = nullptr;
    e.value.u = v;
    return e;
}

key_val key_val::of_real(const prop::key* k, float v)
{
    // Carries over the float's bits without converting the number: 1.0f is stored as 0x3F800000
    // and reads back through value.f.
    return of_uint(k, std::bit_cast<std::uint32_t>(v));
}

key_val key_val::of_text(const prop::key* k, str::cached text)
{
    key_val e(k);
    e.value.text = text;
    return e;
}

key_val key_val::of_pair(const prop::key* k, int first, int second)
{
    // The mask keeps a negative first number out of the upper half: (-1, 2) becomes 0x0002FFFF,
    // and pair_first sign-extends 0xFFFF back to -1.
    return of_uint(k, (static_cast<std::uint32_t>(first) & 0xFFFF) |
                          (static_cast<std::uint32_t>(second) & 0xFFFF) << 16);
}

bool key_val::is_empty() const
{
    // Only dates are judged against today, so the clock is left alone for other types and they
    // pass 0.
    if (key != null && key->type == value_type::date)
        return is_empty(te::date_t::now().day_number());
    return is_empty(0);
}

bool key_val::is_empty_by_type(std::uint64_t today_day) const
{
    if (key == null)
        return true;
    // Must come before the switch: the rule for reals would take 0 degrees, a real place, as
    // empty.
    if (is_coordinate(key))
        return std::fabs(value.f) == 180.0f;
    switch (key->type) {
    case value_type::integer:
    case value_type::unsigned_integer:
        return value.u == 0;
    case value_type::size:
    case value_type::real:
        return std::fabs(value.f) < 0.000001;
    case value_type::date:
        return !te::is_plausible_day(te::date_t::from_seconds_since_2000(value.i).day_number(), today_day);
    case value_type::text:
        return value.text == nullptr || *value.text == '\0';
    case value_type::pair:
        return value.u == 0;
    case value_type::none:
        break;
    }
    return true;
}

int key_val::compare(const key_val& other, bool approximate) const
{
    if (key->code != other.key->code)
        return key->code < other.key->code ? -1 : 1;
    // Texts skip the formatting even here, as they are their own display text.
    if (approximate || compares_as_shown(key)) {
        if (key->type == value_type::text)
            return sign_of(str::icmp(value.text, other.value.text));
        char a[compare_buffer];
        char b[compare_buffer];
        // Uses the returned pointers, since format may answer with a text outside the buffer; both
        // texts are needed at once, hence two buffers.
        return compare_texts(format(a, compare_buffer, true, false),
                             other.format(b, compare_buffer, true, false));
    }
    switch (key->type) {
    case value_type::integer:
        return descending(value.i, other.value.i);
    case value_type::unsigned_integer:
        return descending(value.u, other.value.u);
    case value_type::size:
    case value_type::real:
        return descending(value.f, other.value.f);
    case value_type::date:
        // Two times on the same day tie here, although operator== tells them apart.
        return descending(day_of(value.i), day_of(other.value.i));
    case value_type::pair:
        return descending(pair_rank(*this), pair_rank(other));
    case value_type::text:
        return sign_of(str::icmp(value.text, other.value.text));
    case value_type::none:
        break;
    }
    return 0;
}

std::pair<const char*, const char*> key_val::value_key() const
{
    const char* name = str::string_pool::instance().intern_static(key->name);
    if (key->type == value_type::text) {
        // A text of exactly 64 bytes still counts. A null text passes on and yields (name,
        // nullptr), distinct from the all-null pair of a rejected one.
        if (value.text != nullptr && std::strlen(value.text) > max_counted_text)
            return {nullptr, nullptr};
        return {name, value.text};
    }
    char buffer[64];
    const char* text = format(buffer, sizeof buffer, /*approximate=*/true, /*compact=*/true);
    if (std::strlen(text) > max_counted_text)
        return {nullptr, nullptr};
    // The text may lie in the local buffer, so it must be interned before the pointer leaves this
    // method.
    return {name, str::string_pool::instance().intern(str::text_range(text))};
}

}  // namespace prop
