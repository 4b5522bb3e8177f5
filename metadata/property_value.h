// metadata/property_value.h: one property value, `prop::key_val`.
//
// A key_val pairs a key of the key table with a 4-byte value read by the
// key's type: a signed or unsigned 32-bit integer, a 32-bit float, a
// property date (signed 32-bit seconds since 2000-01-01 00:00 UTC), two
// signed 16-bit halves, or an interned text pointer (which takes the whole
// 8-byte slot on this platform). A plain value: copied freely, owns nothing,
// any thread.
//
// An empty value (0, an empty text, a coordinate of 180, an implausible
// date) reads everywhere as absent.
#pragma once

#include "metadata/property_key.h"

#include "foundation/date.h"
#include "foundation/string_pool.h"

#include <cstdint>
#include <utility>

namespace prop {

// The raw value slot. Numbers use the low 4 bytes; the rest stays zero, so
// that two equal values have equal bits.
union value_bits {
    std::int32_t i;       // integer, date (seconds since 2000)
    std::uint32_t u;      // unsigned_integer, pair (first in the low half)
    float f;              // size, real
    const char* text;     // text: an interned str::cached text; null reads as empty
};

struct key_val {
    const prop::key* key;  // never null
    value_bits value;

    // The empty value of `k`: 180 for Latitude and Longitude, else all zero.
    explicit key_val(const prop::key* k);

    // Values of `k` from a number or text, read back through `value` by
    // the key's type; nothing is checked against the type.
    static key_val of_int(const prop::key* k, std::int32_t v);
    static key_val of_uint(const prop::key* k, std::uint32_t v);
    static key_val of_real(const prop::key* k, float v);
    static key_val of_text(const prop::key* k, str::cached text);
    // Each half keeps its low 16 bits; `first` goes into the low half.
    static key_val of_pair(const prop::key* k, int first, int second);

    // The two halves of a pair value, sign-extended.
    int pair_first() const { return static_cast<std::int16_t>(value.u & 0xFFFF); }
    int pair_second() const { return static_cast<std::int16_t>(value.u >> 16); }

    // True when the value counts as absent: the Null key; a coordinate of
    // exactly +-180; 0 for integer types; |v| < 0.000001 for float types; an
    // implausible date; a null or empty text; a pair of two zeros; any other
    // type (none) is always empty. Reads the clock for date values.
    bool is_empty() const;
    // The same with today's UTC day number (FILETIME / ticks per day) given,
    // for callers that test many values in one go.
    bool is_empty(std::uint64_t today_day) const
    {
        // Texts, numbers and dates, which queries test item after item,
        // inline.
        switch (key->type) {
        case value_type::text: return value.text == nullptr || *value.text == '\0';
        case value_type::integer:
        case value_type::unsigned_integer: return value.u == 0 || key == null;
        case value_type::date:
            return !te::is_plausible_day(te::date_t::from_seconds_since_2000(value.i).day_number(), today_day);
        default: return is_empty_by_type(today_day);
        }
    }

    // -1, 0 or 1 (negative: this entry sorts first). Orders by key code; for
    // one key: texts ascending (str::icmp), numbers and dates descending
    // (dates by day). Megapixels, FNumber, Aperture, Size, and every key when
    // `approximate` is set, compare by their approximate display texts.
    int compare(const key_val& other, bool approximate) const;

    // The display text of the value into `out` (at least 64 bytes; `size` is
    // its length). Returns `out`, the value's own interned text or a static
    // text. `approximate` gives the shorter, rounded texts of groups and
    // summaries; `compact` drops unit words where a bare number reads well.
    // Never locale-dependent except for the exact date text.
    const char* format(char* out, int size, bool approximate, bool compact) const;

    // The (key name, value text) pair under which the value is counted, both
    // interned, or {nullptr, nullptr} when the text is over 64 bytes. A null
    // text value gives (name, nullptr).
    std::pair<const char*, const char*> value_key() const;

private:
    bool is_empty_by_type(std::uint64_t today_day) const;
};

// Equal keys and equal value bits.
inline bool operator==(const key_val& a, const key_val& b)
{
    return a.key == b.key && a.value.text == b.value.text;
}

}  // namespace prop
