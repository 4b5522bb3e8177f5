// fuzz/fuzz_photo_reader.cpp: the photo reader (scan, EXIF, IPTC, XMP,
// thumbnail) over arbitrary bytes read through a source that fails: the
// first two bytes of the input choose after how many bytes the rest is cut
// off (truncated) or all reads fail (read budget).
#include "foundation/file_path.h"
#include "metadata/image.h"
#include "metadata/photo_reader.h"
#include "metadata/property_set.h"
#include "tests/support/failing_source.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint64_t limit = std::uint64_t{data[0]} << 8 | data[1];
    const std::span<const std::uint8_t> file(data + 2, size - 2);
    const te::file_path no_path;
    for (const auto how : {test_support::failing_source::mode::truncated, test_support::failing_source::mode::read_budget}) {
        const test_support::failing_source source(file, how, limit);
        prop::set set;
        pix::image picture;
        (void)prop::photo::read(te::reader_input{source, no_path}, picture, set);
    }
    return 0;
}
