// metadata/iptc_reader.cpp: IPTC-IIM records into properties.
#include "metadata/iptc_reader.h"

#include "foundation/string_pool.h"
#include "foundation/text.h"
#include "foundation/windows1252.h"
#include "metadata/photoshop_resources.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace prop::iptc {
namespace {

// Gathers IPTC bytes from segments and turns their records into text properties. join_app13
// appends the segment payloads in order and, when the result starts as Photoshop resources, keeps
// just the IPTC data among them. for_each_record walks a block record by record, and parse uses it
// to store the values whose dataset has a row in the key table. Visitors get spans into the block,
// so the block must outlive their use.
constexpr std::uint8_t tag_marker = 0x1C;
constexpr std::uint8_t application_record = 2;

struct dataset_key {
    std::uint8_t dataset;
    // Points at the key variable, which is read at lookup, so the table does not need the keys to
    // be initialized before it.
    const prop::key* const* key;
};

const dataset_key dataset_keys[] = {
    {5, &prop::title},      {25, &prop::tag},         {80, &prop::artist},     {90, &prop::city},
    {95, &prop::state},     {101, &prop::country},    {110, &prop::credit},    {115, &prop::source},
    {116, &prop::copyright}, {120, &prop::description}, {219, &prop::flickr_id},
};

const prop::key* key_of(std::uint8_t dataset)
{
    for (const dataset_key& row : dataset_keys) {
        if (row.dataset == dataset)
            return *row.key;
    }
    return nullptr;
}

// Value length and header size of the record at `pos` (5 + 2 bytes of
// length, or, for an extended dataset, 5 + the count of length bytes that the
// two bytes give, up to 8). None when the header runs past the end.
struct record_size {
    std::uint64_t header;
    std::uint64_t length;
};

std::optional<record_size> size_of_record(std::span<const std::uint8_t> block, std::size_t pos)
{
    // Callers pass pos inside the block, so the subtraction cannot wrap.
    if (block.size() - pos < 5)
        return std::nullopt;
    const std::uint16_t word = static_cast<std::uint16_t>(block[pos + 3] << 8 | block[pos + 4]);
    if (!(word & 0x8000))
        return record_size{5, word};
    // With the top bit set, the low 15 bits count the length bytes: 0x8004 means four of them and
    // a 9-byte header. More than 8 would not fit the 64-bit length.
    const std::uint64_t count = word & 0x7FFF;
    if (count == 0 || count > 8 || block.size() - pos - 5 < count)
        return std::nullopt;
    std::uint64_t length = 0;
    // Big-endian: bytes 00 01 00 00 give 65536.
    for (std::uint64_t i = 0; i < count; ++i)
        length = length << 8 | block[pos + 5 + i];
    return record_size{5 + count, length};
}

std::string_view as_chars(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The data of every IPTC resource among the Photoshop image resources of
// `joined`, in order.
std::vector<std::uint8_t> iptc_resources(std::span<const std::uint8_t> joined)
{
    std::vector<std::uint8_t> out;
    te::for_each_photoshop_resource(joined, [&](std::uint16_t id, std::span<const std::uint8_t> data) {
        if (id == te::photoshop_iptc)
            out.insert(out.end(), data.begin(), data.end());
    });
    return out;
}

}  // namespace

std::vector<std::uint8_t> join_app13(const te::byte_window& data, std::span<const te::byte_block> segments,
                                     std::uint64_t limit)
{
    static constexpr char photoshop[] = "Photoshop 3.0\0";
    std::vector<std::uint8_t> joined;
    for (const te::byte_block& segment : segments) {
        const te::byte_window payload = data.sub(segment.offset, segment.size);
        // The array ends in the written NUL and the implicit one, so 15 - 1 = 14 bytes are
        // skipped. A payload without the signature is joined whole.
        const std::uint64_t skip = payload.matches(0, te::literal_bytes(photoshop)) ? sizeof photoshop - 1 : 0;
        const std::uint64_t size = payload.length - skip;
        // Every append passes this test first, which keeps joined within limit and the subtraction
        // from wrapping.
        if (size > limit - joined.size())
            break;
        const auto bytes = payload.bytes(skip, size, limit);
        if (!bytes)
            break;  // a later segment would not continue this one
        joined.insert(joined.end(), bytes->begin(), bytes->end());
    }
    if (joined.size() >= 4 && std::equal(joined.begin(), joined.begin() + 4, "8BIM"))
        return iptc_resources(joined);
    return joined;
}

void for_each_record(std::span<const std::uint8_t> block, const std::function<void(const record&)>& visit)
{
    static constexpr std::uint8_t start[] = {tag_marker, application_record};
    // Bytes before the first application record are skipped; if there is none, pos equals the
    // block's size and nothing is visited.
    const auto first = std::search(block.begin(), block.end(), std::begin(start), std::end(start));
    std::size_t pos = static_cast<std::size_t>(first - block.begin());
    while (pos < block.size() && block[pos] == tag_marker) {
        const auto size = size_of_record(block, pos);
        // The header is known to fit, so comparing with what remains avoids adding a huge length
        // to pos and overflowing.
        if (!size || size->length > block.size() - pos - size->header)
            return;
        const std::size_t value = pos + size->header;
        visit(record{block[pos + 1], block[pos + 2], block.subspan(value, size->length)});
        pos = value + size->length;
    }
}

void parse(std::span<const std::uint8_t> block, prop::set& set)
{
    if (block.empty())
        return;
    for_each_record(block, [&](const record& r) {
        const prop::key* key = key_of(r.dataset);
        // key_of sees the dataset alone, so dataset 5 of another record would become a title
        // without the record number test.
        if (r.number != application_record || r.value.empty() || !key)
            return;
        const std::string text = str::utf8_or_windows1252(as_chars(r.value));
        set.set_text(key, str::cache_trimmed(text.data(), static_cast<std::ptrdiff_t>(text.size())));
    });
}

}  // namespace prop::iptc
