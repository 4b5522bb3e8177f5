// Fuzz target: the ASF header walk, the Content Description texts read
// (as a write reads them back) and cleared in it (and their repeats in the
// Extended Content Description). Every length comes from the input; no
// read may leave it, and a header rewritten with texts cleared must walk
// again, no longer, with them empty, the others as they were (the same
// lengths and texts), and nothing left to clear.
#include "metadata/asf_content.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto lengths = prop::asf::text_lengths(bytes);
    if (!lengths)
        return 0;
    // The header object alone, as the file step reads it.
    std::uint64_t stated = 0;
    for (int i = 7; i >= 0; --i)
        stated = stated << 8 | bytes[16 + static_cast<std::size_t>(i)];
    const auto header = bytes.first(static_cast<std::size_t>(stated));
    // The texts decode wherever the lengths are read.
    const auto texts = prop::asf::texts(bytes);
    if (!texts)
        std::abort();
    prop::asf::text_set cleared{};
    prop::asf::text_set dropped{};
    for (std::size_t i = 0; i < prop::asf::text_count; ++i) {
        cleared[i] = (size + i) % 2 == 0;
        dropped[i] = cleared[i] || (size + i) % 3 == 0;
    }
    const auto out = prop::asf::header_with_texts_cleared(header, cleared, dropped);
    if (!out)
        std::abort();  // a header that walks is always rewritten
    const auto again = prop::asf::text_lengths(*out);
    if (!again || out->size() > header.size())
        std::abort();
    const auto texts_after = prop::asf::texts(*out);
    if (!texts_after)
        std::abort();
    for (std::size_t i = 0; i < prop::asf::text_count; ++i)
        if ((*again)[i] != (cleared[i] ? 0 : (*lengths)[i]) || (*texts_after)[i] != (cleared[i] ? std::string() : (*texts)[i]))
            std::abort();
    // Nothing is left to clear.
    const auto twice = prop::asf::header_with_texts_cleared(*out, cleared, dropped);
    if (!twice || *twice != *out)
        std::abort();
    return 0;
}
