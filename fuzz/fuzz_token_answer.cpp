// Fuzz target: the answer of a token endpoint (and of anything that poses as
// one). Any bytes must be read or refused without crashing, deeply nested
// arrays included, and a lifetime that is read is never negative.
#include "web/token_answer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto read = te::read_token_answer(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read && read->expires_in && *read->expires_in < 0)
        std::abort();
    return 0;
}
