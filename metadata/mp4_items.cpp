// metadata/mp4_items.cpp: item-list bytes from metadata edits.
#include "metadata/mp4_items.h"

#include "foundation/words.h"
#include "metadata/byte_order.h"
#include "metadata/media_scanner.h"
#include "metadata/metadata_edits.h"
#include "metadata/mp4_atoms.h"
#include "metadata/property_key.h"

#include <algorithm>
#include <string>

namespace prop::mp4 {
namespace {

// How an item's value is stored. Text and year are written as characters, a rating as a decimal
// text from 0 to 100, a pair as 8 binary bytes and an integer as 4 big-endian bytes. Keywords are
// text too, but an edit merges into them instead of replacing them.
enum class item_form { text, keywords, rating, year, pair, integer };

struct item_row {
    std::uint32_t type;
    const prop::key* key;
    item_form form;
};

constexpr std::uint32_t data_box = box_type("data");
constexpr std::uint32_t type_text = 1;
constexpr std::uint32_t type_binary = 0;
constexpr std::uint32_t type_integer = 21;
constexpr std::size_t item_header = 24;  // item header, "data" header, data type, locale

// The array of four holds three characters and the closing NUL, which is left out. 0xA9 is above
// every ASCII letter, so these types sort after the plain ones in the table.
constexpr std::uint32_t copyright_type(const char (&c)[4])  // "\xA9nam" and kin
{
    return 0xA9u << 24 | std::uint32_t(std::uint8_t(c[0])) << 16 | std::uint32_t(std::uint8_t(c[1])) << 8
           | std::uint32_t(std::uint8_t(c[2]));
}

// In ascending order of the item types' values: the order of appending.
const std::vector<item_row>& rows()
{
    // Static, so a row keeps its address for the whole run: row_of hands out pointers into the
    // table and build_item_list compares them to know which rows are done.
    static const std::vector<item_row> table = {
        {box_type("aART"), prop::album_artist, item_form::text},
        {box_type("cprt"), prop::copyright, item_form::text},
        {box_type("desc"), prop::description, item_form::text},
        {box_type("disk"), prop::disk, item_form::pair},
        {box_type("keyw"), prop::tag, item_form::keywords},
        {box_type("rate"), prop::rating, item_form::rating},
        {box_type("trkn"), prop::track, item_form::pair},
        {box_type("tves"), prop::episode, item_form::integer},
        {box_type("tvsh"), prop::show, item_form::text},
        {box_type("tvsn"), prop::season, item_form::integer},
        {copyright_type("ART"), prop::artist, item_form::text},
        {copyright_type("alb"), prop::album, item_form::text},
        {copyright_type("cmt"), prop::comment, item_form::text},
        {copyright_type("day"), prop::year, item_form::year},
        {copyright_type("nam"), prop::title, item_form::text},
    };
    return table;
}

// Null means the item is of a kind the edits cannot name; build_item_list then copies it
// unchanged.
const item_row* row_of(std::uint32_t type)
{
    for (const item_row& row : rows())
        if (row.type == type)
            return &row;
    return nullptr;
}

void append_be32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    const std::size_t at = out.size();
    out.resize(at + 4);
    store_be32(out.data() + at, value);
}

// Writes an item box with one "data" box inside, so two sizes nest around the value. A 5-byte
// title gives an item size of 29 (5 + 24) and a "data" size of 21 (5 + 16).
void append_item(std::vector<std::uint8_t>& out, std::uint32_t type, std::uint32_t data_type,
                 const std::vector<std::uint8_t>& value)
{
    append_be32(out, static_cast<std::uint32_t>(value.size() + item_header));
    append_be32(out, type);
    append_be32(out, static_cast<std::uint32_t>(value.size() + 16));
    append_be32(out, data_box);
    append_be32(out, data_type);
    append_be32(out, 0);
    out.insert(out.end(), value.begin(), value.end());
}

std::vector<std::uint8_t> bytes_of(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<std::string> tags_of(const prop::set& set)
{
    std::vector<std::string> tags;
    for (const char* text : set.strings_of(prop::tag))
        tags.emplace_back(text);
    return tags;
}

// The present keywords of the item `item` merged with the edit's tags.
std::string merged_keywords(std::span<const std::uint8_t> item, const metadata_edits& edits)
{
    // Without a "data" box the text is taken to start right after the 8-byte item header. The
    // caller has checked that the item has at least 16 bytes, so either start lies within it.
    const bool has_data = item.size() >= item_header && te::load_be32(item.data() + 12) == data_box;
    const auto text = item.subspan(has_data ? item_header : 8);
    prop::set present;
    media_scanner::split_keywords(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), present);
    te::tag_list tags;
    auto intern_into = [](te::tag_list& list, const std::vector<std::string>& texts) {
        for (const std::string& t : texts)
            list.push_back(str::string_pool::instance().intern(str::text_range(t.c_str())));
    };
    te::tag_list removed, added;
    intern_into(tags, tags_of(present));
    intern_into(removed, tags_of(edits.removed));
    intern_into(added, tags_of(edits.values));
    // Removal comes before adding, so a tag that the edit both removes and adds is present in the
    // result.
    te::remove_tags(tags, removed);
    te::append_tags(tags, added);
    te::sort_unique_tags(tags);
    te::clean_tags(tags);
    return str::join(std::vector<std::string>(tags.begin(), tags.end()), str::text_range(", "), /*quote=*/true);
}

// Two big-endian 16-bit numbers at bytes 2 and 4, the rest zero: track 3 of 12 becomes 00 00 00 03
// 00 0C 00 00.
std::vector<std::uint8_t> pair_bytes(std::pair<int, int> value)
{
    std::vector<std::uint8_t> out(8, 0);
    out[2] = static_cast<std::uint8_t>(value.first >> 8);
    out[3] = static_cast<std::uint8_t>(value.first);
    out[4] = static_cast<std::uint8_t>(value.second >> 8);
    out[5] = static_cast<std::uint8_t>(value.second);
    return out;
}

// The data type and value bytes of `row` from `values`; the row's zero when
// `values` lacks it.
std::pair<std::uint32_t, std::vector<std::uint8_t>> value_of(const item_row& row, const prop::set& values)
{
    switch (row.form) {
    case item_form::text:
    // Both callers handle keywords before they get here, so in practice this case serves plain
    // text.
    case item_form::keywords:
        return {type_text, bytes_of(values.get_text(row.key, ""))};
    case item_form::rating:
        // One step of the rating is 20 points: 4 is written as "80", and 6 would give 120 and is
        // held at "100".
        return {type_text, bytes_of(std::to_string(std::clamp(values.get_int(row.key, 0) * 20, 0, 100)))};
    case item_form::year:
        return {type_text, bytes_of(std::to_string(values.get_int(row.key, 0)))};
    case item_form::pair:
        return {type_binary, pair_bytes(values.get_pair(row.key, {0, 0}))};
    case item_form::integer: {
        std::vector<std::uint8_t> out(4);
        store_be32(out.data(), static_cast<std::uint32_t>(values.get_int(row.key, 0)));
        return {type_integer, out};
    }
    }
    return {type_text, {}};
}

// A removal counts as an edit, so a key found only in `removed` still sends its item to
// rewrite_item.
bool is_edited(const item_row& row, const metadata_edits& edits)
{
    return !edits.values.is_null(row.key) || !edits.removed.is_null(row.key);
}

// The item `item` of a known row, rewritten by the edits. A text or a
// year the edits remove, and keywords of which none are left, drop the
// item: readers would show an empty one as a title, artist or date of
// nothing. A removed rating, track, disc, season or episode keeps its
// item with the value 0, which readers take for none.
void rewrite_item(std::vector<std::uint8_t>& out, const item_row& row, std::span<const std::uint8_t> item,
                  const metadata_edits& edits)
{
    // Keywords are handled before the test for removal because removing some tags must keep the
    // others; the item goes only when the merge leaves nothing.
    if (row.form == item_form::keywords) {
        if (const std::string keywords = merged_keywords(item, edits); !keywords.empty())
            append_item(out, row.type, type_text, bytes_of(keywords));
        return;
    }
    // The caller has checked is_edited, so a key missing from `values` must be in `removed`. A key
    // in both counts as set, and the new value wins.
    const bool removed = edits.values.is_null(row.key);
    if (removed && (row.form == item_form::text || row.form == item_form::year))
        return;
    const auto [data_type, value] = value_of(row, edits.values);
    if (row.form == item_form::text && value.empty())
        return;
    append_item(out, row.type, data_type, value);
}

// Appends the row as a new item when the edits set it.
void append_new_item(std::vector<std::uint8_t>& out, const item_row& row, const metadata_edits& edits)
{
    // A key that is only removed needs nothing here, since the list has no item for it.
    if (edits.values.is_null(row.key))
        return;
    if (row.form == item_form::keywords) {
        const std::string text = str::join(tags_of(edits.values), str::text_range(", "), /*quote=*/true);
        if (!text.empty())
            append_item(out, row.type, type_text, bytes_of(text));
        return;
    }
    const auto [data_type, value] = value_of(row, edits.values);
    if (row.form == item_form::text && value.empty())
        return;
    append_item(out, row.type, data_type, value);
}

}  // namespace

// True for a text or year item that the edits set or remove; false for keywords, ratings, pairs,
// integers and types without a row.
bool edits_text_item(std::uint32_t type, const metadata_edits& edits)
{
    const item_row* row = row_of(type);
    return row != nullptr && (row->form == item_form::text || row->form == item_form::year) && is_edited(*row, edits);
}

void store_be32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

void store_be64(std::uint8_t* at, std::uint64_t value)
{
    store_be32(at, static_cast<std::uint32_t>(value >> 32));
    store_be32(at + 4, static_cast<std::uint32_t>(value));
}

// `present` is the whole "ilst" box with its header, or empty for a file without one; the result
// is again a whole box. Items keep their order, edited ones are rewritten in place, and new ones
// follow in table order. None when an item's size does not fit, so no partial list is returned.
std::optional<std::vector<std::uint8_t>> build_item_list(std::span<const std::uint8_t> present,
                                                         const metadata_edits& edits)
{
    // Room for the box header, filled in last, when the total size is known.
    std::vector<std::uint8_t> out(8, 0);
    std::vector<const item_row*> done;
    const std::size_t header = present.empty() ? 0 : 8;
    for (std::size_t at = header; at < present.size();) {
        if (present.size() - at < 16)
            return std::nullopt;
        const std::uint32_t size = te::load_be32(present.data() + at);
        // The lower bound also refuses a size of 0, which would keep the loop at the same place.
        // Comparing with the bytes left avoids adding an unchecked size to `at`.
        if (size < 16 || size > present.size() - at)
            return std::nullopt;
        const auto item = present.subspan(at, size);
        const item_row* row = row_of(te::load_be32(item.data() + 4));
        if (row && is_edited(*row, edits)) {
            rewrite_item(out, *row, item, edits);
            // Noted even when the item was dropped. Without this the loop below would append a
            // second copy of a rewritten item.
            done.push_back(row);
        } else {
            out.insert(out.end(), item.begin(), item.end());
        }
        at += size;
    }
    for (const item_row& row : rows())
        if (std::find(done.begin(), done.end(), &row) == done.end())
            append_new_item(out, row, edits);
    store_be32(out.data(), static_cast<std::uint32_t>(out.size()));
    store_be32(out.data() + 4, box_type("ilst"));
    return out;
}

// `total` includes the 8-byte header, so it must be at least 8 and fit in 32 bits. A total of 20
// gives the header and 12 filler bytes.
void append_free_box(std::vector<std::uint8_t>& out, std::uint64_t total)
{
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(total), 0x01);
    store_be32(out.data() + at, static_cast<std::uint32_t>(total));
    store_be32(out.data() + at + 4, box_type("free"));
}

}  // namespace prop::mp4
