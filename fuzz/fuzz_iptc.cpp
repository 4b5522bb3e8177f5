// Fuzz target: the IPTC-IIM reader over arbitrary bytes. Every text it
// stores must be valid UTF-8.
#include "foundation/text.h"
#include "metadata/iptc_reader.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    prop::set set;
    prop::iptc::parse(std::span<const std::uint8_t>(data, size), set);
    for (const prop::key_val& e : set) {
        if (e.key->type != prop::value_type::text)
            continue;
        for (const char* text : set.strings_of(e.key)) {
            if (!str::is_valid_utf8(text, std::strlen(text)))
                std::abort();
        }
    }
    return 0;
}
