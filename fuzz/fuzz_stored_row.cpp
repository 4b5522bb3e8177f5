// fuzz/fuzz_stored_row.cpp: the stored forms of one metadata-cache row (the
// properties BLOB and the hash BLOB) decoded from arbitrary bytes, as a
// damaged or crafted database file hands them over. The first byte splits
// the input into the two BLOBs; a small strings table gives some ids texts.
#include "catalogue/database.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const te::string_table strings = [] {
        te::string_table table;
        for (std::uint32_t id = 1; id <= 4; ++id) {
            const str::cached text = str::string_pool::instance().intern(str::text_range(id % 2 ? "one" : "two"));
            table.add(id, text);
        }
        return table;
    }();
    if (size == 0)
        return 0;
    const std::size_t split = std::min<std::size_t>(data[0], size - 1);
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (const auto properties = te::decode_properties(rest.subspan(split), strings)) {
        char text[64];
        for (const prop::key_val& e : *properties)
            (void)e.format(text, sizeof text, /*approximate=*/false, /*compact=*/true);
    }
    (void)te::decode_signature(rest.first(split));
    return 0;
}
