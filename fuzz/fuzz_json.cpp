// fuzz/fuzz_json.cpp: feeds arbitrary bytes to the JSON reader and walks the
// tree it built, so that every value and member is touched.
#include "foundation/json_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::size_t walk(const te::util::json::value& v)
{
    std::size_t count = 1 + v.text.size();
    for (const auto& element : v.elements)
        count += walk(element);
    for (const auto& [name, member] : v.members)
        count += name.size() + walk(member) + v[name.c_str()].text.size();
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    te::util::json::State state;
    (void)state.feed(std::string_view(reinterpret_cast<const char*>(data), size));
    const te::util::json::value copy = state.root();
    volatile std::size_t sink = walk(copy);
    (void)sink;
    return 0;
}
