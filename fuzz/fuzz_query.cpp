// fuzz/fuzz_query.cpp: parses arbitrary bytes as a search query, writes the
// query back as text, parses that again and matches both against a small
// property set. Nothing may crash or read out of range.
#include "catalogue/match_memo.h"
#include "catalogue/search.h"
#include "catalogue/search_matcher.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const te::search_t query = te::search_t::parse(text);
    const te::search_t again = te::search_t::parse(query.text());
    static_cast<void>(query.compare(again));

    static const prop::set properties = [] {
        prop::set p;
        p.set_int(prop::rating, 4);
        p.set_string(prop::tag, "holiday");
        p.set_string(prop::title, "Caf\xc3\xa9 at night");
        p.set_real(prop::exposure, 0.004f);
        p.set_int(prop::duration, 750);
        return p;
    }();
    const std::int32_t flag = te::flag_action;
    const te::search_matcher matcher(query, 8'000);
    static_cast<void>(matcher.match(te::file_path("/photos/a.jpg"), properties, te::image_signature{}, &flag));
    te::match_memo memo;
    static_cast<void>(matcher.match(te::file_path("/photos/a.jpg"), properties, te::image_signature{}, &flag, &memo));
    te::search_t parent = query.parent();
    static_cast<void>(parent.next_period(size % 2 == 0).text());
    return 0;
}
