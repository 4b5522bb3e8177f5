// Fuzz target: the text chunks of PNG files (the names and times that the
// desktop's thumbnail cache keeps). Every keyword found must be 1 to 79
// bytes, and no text may be longer than the input.
#include "metadata/png_text.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const te::png_text_entry& entry : te::read_png_text({data, size})) {
        if (entry.keyword.empty() || entry.keyword.size() > 79 || entry.text.size() > size)
            std::abort();
    }
    return 0;
}
