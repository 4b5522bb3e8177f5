// fuzz/fuzz_text.cpp: feeds arbitrary bytes to the text core: decoding,
// conversion, folded compare and search (plain and prepared), splitting and
// number reading, both as exactly sized ranges (no terminator to stop at)
// and as NUL-terminated texts. Also checks that the UTF-16 round trip of valid UTF-8 without
// four-byte characters gives the bytes back.
#include "foundation/fold.h"
#include "foundation/natural_order.h"
#include "foundation/text.h"
#include "foundation/text_format.h"
#include "foundation/words.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<char> bytes(data, data + size);  // exactly sized: reads past it are caught
    const str::text_range all(bytes.data(), bytes.data() + bytes.size());
    const str::text_range first(all.begin, all.begin + size / 2);
    const str::text_range second(first.end, all.end);

    const std::u16string wide = str::utf8_to_utf16(all);
    const std::string back = str::utf16_to_utf8(std::u16string_view(wide));
    const bool has_four_byte = all.view().find_first_of("\xF0\xF1\xF2\xF3\xF4") != std::string_view::npos;
    const bool has_nul = all.view().find('\0') != std::string_view::npos;
    if (str::is_valid_utf8(data, size) && !has_four_byte && !has_nul && back != all.str())
        std::abort();

    // Results are summed (unsigned, wrapping) so that no call is optimised away.
    unsigned sum = static_cast<unsigned>(str::icmp_range(first, second));
    sum += static_cast<unsigned>(str::find_folded(first, second).size());
    sum += static_cast<unsigned>(str::split_words(all).size());
    sum += static_cast<unsigned>(str::parse_double(all) != 0);
    sum += static_cast<unsigned>(str::parse_digits(all));
    sum += static_cast<unsigned>(str::ihash()(all));

    const std::string a = first.str();  // NUL-terminated copies
    const std::string b = second.str();
    // The prepared word, which scans 16 bytes at a time, finds what the
    // plain search finds.
    const str::text_range plain = str::find_folded(str::text_range(a.c_str()), second);
    const str::text_range prepared = str::folded_word(second).find_in(a.c_str());
    if (prepared.begin != plain.begin || prepared.end != plain.end)
        std::abort();
    sum += static_cast<unsigned>(str::icmp(a.c_str(), b.c_str()));
    sum += static_cast<unsigned>(str::natural_compare(a.c_str(), b.c_str()));
    sum += str::istarts_with(a.c_str(), b.c_str()) + str::iends_with(a.c_str(), b.c_str());
    sum += str::starts_with_the(a.c_str());
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
