// Fuzz target: the top-level values of an INI text (the service
// configuration). Arbitrary bytes must never crash the reader, and no key
// it gives is empty or holds a line break.
#include "foundation/ini_values.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [key, value] : te::top_level_ini_values(text)) {
        if (key.empty() || key.find('\n') != std::string::npos || value.find('\n') != std::string::npos)
            std::abort();
    }
    return 0;
}
