// Fuzz target: display texts and order of arbitrary property values, and
// the reading of number pairs from texts found in files. Stored records and
// damaged files can hold any 4-byte value under any key; no value may
// crash, overflow or write past a buffer.
#include "metadata/property_format.h"
#include "metadata/property_value.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

prop::key_val value_from(const std::uint8_t* data)
{
    const auto keys = prop::all_keys();
    const prop::key* k = &keys[data[0] % keys.size()];
    std::uint32_t bits = 0;
    std::memcpy(&bits, data + 1, sizeof bits);
    // Text keys take a fixed interned text: a pointer cannot come from bytes.
    if (k->type == prop::value_type::text)
        return prop::key_val::of_text(k, str::string_pool::instance().intern("fuzz"));
    return prop::key_val::of_uint(k, bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)prop::parse_pair(text.c_str());
    if (size < 10)
        return 0;
    const prop::key_val a = value_from(data);
    const prop::key_val b = value_from(data + 5);
    char out[64];
    for (const bool approximate : {false, true}) {
        for (const bool compact : {false, true})
            (void)std::strlen(a.format(out, sizeof out, approximate, compact));
        (void)a.compare(b, approximate);
    }
    (void)a.value_key();
    return 0;
}
