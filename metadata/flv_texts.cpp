// metadata/flv_texts.cpp: the onMetaData texts of a Flash video, read and
// edited. The file is a header, then tags (type, 24-bit data size, time,
// stream, data, and the tag's size after it); onMetaData is a script tag
// whose data is the name "onMetaData" and an AMF0 array of named values.
#include "metadata/flv_texts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

namespace prop::flv {

namespace {

using bytes_t = std::vector<std::uint8_t>;

constexpr std::uint8_t script_tag = 18;
constexpr std::size_t tag_header = 11;
constexpr std::uint32_t max_data_size = 0xFFFFFF;
constexpr int max_depth = 16;

// AMF0 value markers.
enum amf : std::uint8_t {
    amf_number = 0,
    amf_boolean = 1,
    amf_string = 2,
    amf_object = 3,
    amf_null = 5,
    amf_undefined = 6,
    amf_reference = 7,
    amf_ecma_array = 8,
    amf_object_end = 9,
    amf_strict_array = 10,
    amf_date = 11,
    amf_long_string = 12,
    amf_unsupported = 13,
    amf_xml = 15,
    amf_typed_object = 16,
};

std::uint32_t be(std::span<const std::uint8_t> b, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

void put_be(bytes_t& b, std::size_t at, std::uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v & 0xFF);
}

// Reads AMF0 values of one tag's data; every read is checked against `end`.
class amf_reader {
public:
    explicit amf_reader(std::span<const std::uint8_t> data) : m_data(data) {}

    // The position after the value at `at`; none when it runs past the end,
    // nests too deep or is of a kind AMF0 has not.
    std::optional<std::size_t> skip_value(std::size_t at, int depth) const
    {
        if (depth > max_depth || at >= m_data.size())
            return std::nullopt;
        const std::uint8_t marker = m_data[at++];
        switch (marker) {
        case amf_number: return fits(at, 8);
        case amf_boolean: return fits(at, 1);
        case amf_string: return sized(at, 2);
        case amf_null:
        case amf_undefined:
        case amf_unsupported: return at;
        case amf_reference: return fits(at, 2);
        case amf_date: return fits(at, 10);
        case amf_long_string:
        case amf_xml: return sized(at, 4);
        case amf_object: return skip_members(at, depth);
        case amf_ecma_array: {
            const auto members = fits(at, 4);
            return members ? skip_members(*members, depth) : std::nullopt;
        }
        case amf_typed_object: {
            const auto members = sized(at, 2);
            return members ? skip_members(*members, depth) : std::nullopt;
        }
        case amf_strict_array: return skip_items(at, depth);
        default: return std::nullopt;
        }
    }

    // The position after the named members from `at` and their end marker.
    std::optional<std::size_t> skip_members(std::size_t at, int depth) const
    {
        while (true) {
            const auto name_end = sized(at, 2);
            if (!name_end)
                return std::nullopt;
            if (*name_end == at + 2 && at + 2 < m_data.size() && m_data[at + 2] == amf_object_end)
                return at + 3;
            const auto value_end = skip_value(*name_end, depth + 1);
            if (!value_end)
                return std::nullopt;
            at = *value_end;
        }
    }

    // The position after `length`-prefixed bytes (a `width`-byte length).
    std::optional<std::size_t> sized(std::size_t at, int width) const
    {
        if (!fits(at, static_cast<std::size_t>(width)))
            return std::nullopt;
        return fits(at + static_cast<std::size_t>(width), be(m_data, at, width));
    }

    std::optional<std::size_t> fits(std::size_t at, std::size_t n) const
    {
        if (at > m_data.size() || n > m_data.size() - at)
            return std::nullopt;
        return at + n;
    }

private:
    // The position after a strict array's count and items from `at`.
    std::optional<std::size_t> skip_items(std::size_t at, int depth) const
    {
        if (!fits(at, 4))
            return std::nullopt;
        std::uint32_t count = be(m_data, at, 4);
        at += 4;
        if (count > m_data.size() - at)  // every item takes a byte at least
            return std::nullopt;
        for (; count > 0; --count) {
            const auto next = skip_value(at, depth + 1);
            if (!next)
                return std::nullopt;
            at = *next;
        }
        return at;
    }

    std::span<const std::uint8_t> m_data;
};

// One named member of onMetaData's array: where it starts (its name's
// length), where its value starts, and where it ends.
struct member {
    std::string name;
    std::size_t start = 0;
    std::size_t value = 0;
    std::size_t end = 0;
};

// The onMetaData tag of an FLV: where the tag starts and its data ends,
// and its data read: where the array's members start and end (at the end
// marker), the ECMA array's count (when it is one) and the members.
struct meta_tag {
    std::size_t start = 0;
    std::size_t data_end = 0;
    std::size_t members_at = 0;  // in the data
    std::size_t members_end = 0;
    std::optional<std::size_t> count_at;
    std::vector<member> members;
};

constexpr std::string_view meta_name = "onMetaData";

// The members of the array whose first member starts at `at` of `data`;
// `end` set to the position of its end marker. None when they do not parse.
std::optional<std::vector<member>> read_members(std::span<const std::uint8_t> data, std::size_t at, std::size_t& end)
{
    const amf_reader reader(data);
    std::vector<member> members;
    while (true) {
        const auto name_end = reader.sized(at, 2);
        if (!name_end)
            return std::nullopt;
        if (*name_end == at + 2 && at + 2 < data.size() && data[at + 2] == amf_object_end) {
            end = at;
            return members;
        }
        const auto value_end = reader.skip_value(*name_end, 1);
        if (!value_end)
            return std::nullopt;
        members.push_back({std::string(reinterpret_cast<const char*>(data.data()) + at + 2, *name_end - at - 2), at,
                           *name_end, *value_end});
        at = *value_end;
    }
}

// `tag` filled from the script tag data `data` when it is onMetaData with
// an array or object; false when it is another script tag. None when the
// onMetaData does not parse.
std::optional<bool> read_meta(std::span<const std::uint8_t> data, meta_tag& tag)
{
    const amf_reader reader(data);
    const auto name_end = data.empty() || data[0] != amf_string ? std::nullopt : reader.sized(1, 2);
    if (!name_end || std::string_view(reinterpret_cast<const char*>(data.data()) + 3, *name_end - 3) != meta_name)
        return false;
    if (*name_end >= data.size())
        return std::nullopt;
    std::size_t at = *name_end + 1;
    if (data[*name_end] == amf_ecma_array) {
        if (!reader.fits(at, 4))
            return std::nullopt;
        tag.count_at = at;
        at += 4;
    } else if (data[*name_end] != amf_object) {
        return std::nullopt;
    }
    tag.members_at = at;
    auto members = read_members(data, at, tag.members_end);
    if (!members)
        return std::nullopt;
    tag.members = std::move(*members);
    return true;
}

// The onMetaData tag of `flv`, looked for among the script tags before
// the first picture or sound tag; a tag with no members read when there
// is none (`data_end` 0). None when the header or those tags do not walk.
std::optional<meta_tag> find_meta(std::span<const std::uint8_t> flv)
{
    if (flv.size() < 13 || std::memcmp(flv.data(), "FLV", 3) != 0)
        return std::nullopt;
    const std::uint32_t header = be(flv, 5, 4);
    if (header < 9 || std::uint64_t{header} + 4 > flv.size())
        return std::nullopt;
    for (std::size_t at = header + 4; at + tag_header <= flv.size();) {
        const std::uint8_t type = flv[at] & 0x1F;
        const std::size_t data_end = at + tag_header + be(flv, at + 1, 3);
        if (data_end + 4 > flv.size())
            return std::nullopt;
        if (type != script_tag)
            return meta_tag{};
        meta_tag tag;
        const auto data = flv.subspan(at + tag_header, data_end - at - tag_header);
        const auto found = (flv[at] & 0x20) != 0 ? std::optional<bool>(false) : read_meta(data, tag);
        if (!found)
            return std::nullopt;
        if (*found) {
            tag.start = at;
            tag.data_end = data_end;
            return tag;
        }
        at = data_end + 4;
    }
    return meta_tag{};
}

// The member `name` holding `text` as an AMF0 string.
bytes_t string_member(const std::string& name, const std::string& text)
{
    bytes_t out;
    const auto put_sized = [&](const std::string& s) {
        out.push_back(static_cast<std::uint8_t>(s.size() >> 8));
        out.push_back(static_cast<std::uint8_t>(s.size() & 0xFF));
        out.insert(out.end(), s.begin(), s.end());
    };
    put_sized(name);
    out.push_back(amf_string);
    put_sized(text);
    return out;
}

// True when the names `a` and `b` are the same but for the case of ASCII
// letters, as FFmpeg's readers take them.
bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

const text_change* change_of(const std::vector<text_change>& changes, const std::string& name)
{
    const auto c = std::find_if(changes.begin(), changes.end(), [&](const text_change& t) { return same_name(t.name, name); });
    return c == changes.end() ? nullptr : &*c;
}

// A change's text when it is one to write: set, and short enough.
const std::string* written_text(const text_change& c)
{
    return c.text && !c.text->empty() && c.text->size() <= max_text ? &*c.text : nullptr;
}

// True when the member `m` of `data` is a string holding `text`.
bool member_holds(std::span<const std::uint8_t> data, const member& m, const std::string& text)
{
    return data[m.value] == amf_string && m.end - m.value - 3 == text.size()
           && std::equal(text.begin(), text.end(), data.begin() + static_cast<std::ptrdiff_t>(m.value + 3));
}

// True when `changes` leave the members of `tag` (data `data`) as they are.
bool unchanged(std::span<const std::uint8_t> data, const meta_tag& tag, const std::vector<text_change>& changes)
{
    for (const text_change& c : changes) {
        const std::string* text = written_text(c);
        std::size_t held = 0;
        bool same = true;
        for (const member& m : tag.members) {
            if (!same_name(m.name, c.name))
                continue;
            ++held;
            same = same && text != nullptr && member_holds(data, m, *text);
        }
        if (text != nullptr ? held != 1 || !same : held != 0)
            return false;
    }
    return true;
}

// The new data of the onMetaData `tag` (old data `data`) with `changes`
// made; the ECMA array's count follows the members dropped and added.
bytes_t edited_data(std::span<const std::uint8_t> data, const meta_tag& tag, const std::vector<text_change>& changes)
{
    bytes_t out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(tag.members_at));
    std::vector<const text_change*> placed;
    std::int64_t count_change = 0;
    for (const member& m : tag.members) {
        const text_change* c = change_of(changes, m.name);
        if (c == nullptr) {
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(m.start),
                       data.begin() + static_cast<std::ptrdiff_t>(m.end));
            continue;
        }
        --count_change;
        const std::string* text = written_text(*c);
        if (text == nullptr || std::find(placed.begin(), placed.end(), c) != placed.end())
            continue;
        const bytes_t put = string_member(c->name, *text);
        out.insert(out.end(), put.begin(), put.end());
        placed.push_back(c);
        ++count_change;
    }
    for (const text_change& c : changes) {
        const std::string* text = written_text(c);
        if (text == nullptr || std::find(placed.begin(), placed.end(), &c) != placed.end())
            continue;
        const bytes_t put = string_member(c.name, *text);
        out.insert(out.end(), put.begin(), put.end());
        ++count_change;
    }
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(tag.members_end), data.end());
    if (tag.count_at) {
        const std::int64_t count = std::int64_t{be(data, *tag.count_at, 4)} + count_change;
        put_be(out, *tag.count_at, static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 0, 0xFFFFFFFF)), 4);
    }
    return out;
}

// What becomes of a file position onMetaData holds (a key frame's, or
// the file size when `size`): the new one.
using position_map = std::function<double(double value, bool size)>;

// The number at `at` of `data` (an AMF0 number's eight bytes) made what
// `map` makes of it; a number that is no plausible position stays.
void map_number(bytes_t& data, std::size_t at, const position_map& map, bool size)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | data[at + static_cast<std::size_t>(i)];
    const double value = std::bit_cast<double>(bits);
    if (!std::isfinite(value) || value < 0 || value > 1e15)
        return;
    bits = std::bit_cast<std::uint64_t>(map(value, size));
    for (int i = 7; i >= 0; --i, bits >>= 8)
        data[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits & 0xFF);
}

// The key frames' file positions (the "filepositions" array) among the
// members of `data` from `at`, made what `map` makes of them.
void map_key_frames(bytes_t& data, std::size_t at, const position_map& map)
{
    std::size_t end = 0;
    const auto members = read_members(data, at, end);
    if (!members)
        return;
    for (const member& m : *members) {
        if (m.name != "filepositions" || data[m.value] != amf_strict_array)
            continue;
        for (std::size_t item = m.value + 5; item + 9 <= m.end && data[item] == amf_number; item += 9)
            map_number(data, item + 1, map, false);
    }
}

// The file positions the onMetaData data `data` holds (its members from
// `members_at`) made what `map` makes of them: the key frames', the last
// key frame's, and the file size.
void map_positions(bytes_t& data, std::size_t members_at, const position_map& map)
{
    std::size_t end = 0;
    const auto members = read_members(data, members_at, end);
    if (!members)
        return;
    for (const member& m : *members) {
        if (data[m.value] == amf_number && (m.name == "lastkeyframelocation" || m.name == "filesize"))
            map_number(data, m.value + 1, map, m.name == "filesize");
        else if (m.name == "keyframes" && data[m.value] == amf_object)
            map_key_frames(data, m.value + 1, map);
        else if (m.name == "keyframes" && data[m.value] == amf_ecma_array)
            map_key_frames(data, m.value + 5, map);
    }
}

// Where the picture and sound tags of `flv` start, in order, up to the
// first tag that does not end inside the bytes. None when the header does
// not walk.
std::optional<std::vector<std::uint64_t>> media_tags(std::span<const std::uint8_t> flv)
{
    if (flv.size() < 13 || std::memcmp(flv.data(), "FLV", 3) != 0)
        return std::nullopt;
    const std::uint32_t header = be(flv, 5, 4);
    if (header < 9 || std::uint64_t{header} + 4 > flv.size())
        return std::nullopt;
    std::vector<std::uint64_t> tags;
    for (std::size_t at = header + 4; at + tag_header <= flv.size();) {
        const std::size_t data_end = at + tag_header + be(flv, at + 1, 3);
        if (data_end + 4 > flv.size())
            break;
        if ((flv[at] & 0x1F) != script_tag)
            tags.push_back(at);
        at = data_end + 4;
    }
    return tags;
}

// `flv` with the data of its onMetaData `tag` replaced by `data`, the
// tag's data size and trailing size made to match.
bytes_t with_meta_data(std::span<const std::uint8_t> flv, const meta_tag& tag, const bytes_t& data)
{
    bytes_t out(flv.begin(), flv.begin() + static_cast<std::ptrdiff_t>(tag.start + tag_header));
    put_be(out, tag.start + 1, static_cast<std::uint32_t>(data.size()), 3);
    out.insert(out.end(), data.begin(), data.end());
    out.resize(out.size() + 4);
    put_be(out, out.size() - 4, static_cast<std::uint32_t>(tag_header + data.size()), 4);
    out.insert(out.end(), flv.begin() + static_cast<std::ptrdiff_t>(tag.data_end + 4), flv.end());
    return out;
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> meta_texts(std::span<const std::uint8_t> flv)
{
    const auto tag = find_meta(flv);
    if (!tag)
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> texts;
    const auto data = flv.subspan(tag->start + tag_header);
    for (const member& m : tag->members)
        if (data[m.value] == amf_string)
            texts.emplace_back(m.name, std::string(reinterpret_cast<const char*>(data.data()) + m.value + 3, m.end - m.value - 3));
    return texts;
}

std::optional<std::vector<std::uint8_t>> with_texts(std::span<const std::uint8_t> flv, const std::vector<text_change>& changes)
{
    const auto tag = find_meta(flv);
    if (!tag)
        return std::nullopt;
    const bytes_t same(flv.begin(), flv.end());
    if (tag->data_end == 0)
        return same;
    const auto data = flv.subspan(tag->start + tag_header, tag->data_end - tag->start - tag_header);
    if (unchanged(data, *tag, changes))
        return same;
    bytes_t edited = edited_data(data, *tag, changes);
    if (edited.size() > max_data_size)
        return std::nullopt;
    const std::int64_t delta = static_cast<std::int64_t>(edited.size()) - static_cast<std::int64_t>(data.size());
    const double after = static_cast<double>(tag->data_end + 4);
    if (delta != 0)
        map_positions(edited, tag->members_at, [&](double value, bool size) {
            return size || value >= after ? value + static_cast<double>(delta) : value;
        });
    return with_meta_data(flv, *tag, edited);
}

std::optional<std::vector<std::uint8_t>> with_positions_of(std::span<const std::uint8_t> original,
                                                           std::span<const std::uint8_t> written)
{
    const auto tag = find_meta(written);
    const auto before = media_tags(original);
    const auto after = media_tags(written);
    if (!tag || !before || !after || !find_meta(original))
        return std::nullopt;
    const bytes_t same(written.begin(), written.end());
    if (tag->data_end == 0 || before->size() != after->size() || *before == *after)
        return same;
    const auto data = written.subspan(tag->start + tag_header, tag->data_end - tag->start - tag_header);
    bytes_t moved(data.begin(), data.end());
    map_positions(moved, tag->members_at, [&](double value, bool size) {
        if (size)
            return value == static_cast<double>(original.size()) ? static_cast<double>(written.size()) : value;
        // The tag the position lies in moved: so does the position.
        const auto at = std::upper_bound(before->begin(), before->end(), static_cast<std::uint64_t>(value));
        if (at == before->begin())
            return value;
        const auto i = static_cast<std::size_t>(at - before->begin()) - 1;
        return value - static_cast<double>((*before)[i]) + static_cast<double>((*after)[i]);
    });
    return with_meta_data(written, *tag, moved);
}

}  // namespace prop::flv
