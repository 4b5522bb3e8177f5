// metadata/mp3_end_tags.cpp: an MP3's APE tag and ID3v1 block in step with
// an edit (see mp3_end_tags.h).
//
// An APE tag (version 1 or 2) is a list of items (value size, flags, a
// NUL-ended key, the value) with a 32-byte footer, "APETAGEX", and, when
// its flags say so, a header of the same form before the items; it ends
// the file or stands right before the 128-byte ID3v1 block, which begins
// "TAG" and holds fixed fields of Latin-1 text.
#include "metadata/mp3_end_tags.h"

#include "foundation/text.h"
#include "metadata/media_tables.h"

#include <algorithm>
#include <cstring>

namespace prop::xmp_io {

namespace {

constexpr std::size_t ape_footer_size = 32;
constexpr std::size_t id3v1_size = 128;
constexpr std::uint32_t ape_has_header = 0x80000000u;

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16
           | std::uint32_t{b[at + 3]} << 24;
}

void put_le32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The APE key of an ID3 change's frame; null for none.
const char* ape_key(const id3_change& c)
{
    static constexpr std::pair<const char*, const char*> keys[] = {
        {"TIT2", "Title"}, {"TPE1", "Artist"}, {"TALB", "Album"}, {"TPE2", "Album Artist"}, {"TCON", "Genre"},
        {"TRCK", "Track"}, {"TPOS", "Disc"},   {"TYER", "Year"},  {"COMM", "Comment"},
    };
    for (const auto& [id, key] : keys)
        if (c.id == id)
            return key;
    return nullptr;
}

bool same_key(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// True when `key` (an APE item's) is the one `c` changes ("AlbumArtist"
// too for the album artist).
bool ape_changed_by(std::string_view key, const id3_change& c)
{
    const char* name = ape_key(c);
    return name != nullptr && (same_key(key, name) || (c.id == "TPE2" && same_key(key, "AlbumArtist")));
}

struct ape_item {
    std::string key;
    std::span<const std::uint8_t> whole;
    std::span<const std::uint8_t> value;
};

// Where an APE tag lies (its first byte, header included, and its end)
// and its items; `end` 0 for a file without one.
struct ape_tag {
    std::size_t start = 0;
    std::size_t end = 0;
    bool header = false;
    std::uint32_t version = 0;
    std::uint32_t flags = 0;
    std::vector<ape_item> items;
};

// True when `mp3` ends in an ID3v1 block that starts at `after` or later.
bool has_v1(std::span<const std::uint8_t> mp3, std::size_t after)
{
    return mp3.size() >= id3v1_size && mp3.size() - id3v1_size >= after
           && std::memcmp(mp3.data() + mp3.size() - id3v1_size, "TAG", 3) == 0;
}

// The APE tag of `mp3` at `after` or later; none when its footer is there
// but it does not walk.
std::optional<ape_tag> read_ape(std::span<const std::uint8_t> mp3, std::size_t after)
{
    ape_tag tag;
    const bool v1 = has_v1(mp3, after);
    const std::size_t end = mp3.size() - (v1 ? id3v1_size : 0);
    if (end < ape_footer_size || std::memcmp(mp3.data() + end - ape_footer_size, "APETAGEX", 8) != 0)
        return tag;
    const std::size_t footer = end - ape_footer_size;
    tag.version = le32(mp3, footer + 8);
    const std::uint32_t size = le32(mp3, footer + 12);
    const std::uint32_t count = le32(mp3, footer + 16);
    tag.flags = le32(mp3, footer + 20);
    tag.header = (tag.flags & ape_has_header) != 0;
    const std::size_t whole = std::size_t{size} + (tag.header ? ape_footer_size : 0);
    if (size < ape_footer_size || whole > end - after)
        return std::nullopt;
    tag.start = end - whole;
    tag.end = end;
    std::size_t at = tag.start + (tag.header ? ape_footer_size : 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (footer - at < 9)
            return std::nullopt;
        const std::size_t value_size = le32(mp3, at);
        const auto key_end = std::find(mp3.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                       mp3.begin() + static_cast<std::ptrdiff_t>(footer), std::uint8_t{0});
        const std::size_t value_at = static_cast<std::size_t>(key_end - mp3.begin()) + 1;
        if (key_end == mp3.begin() + static_cast<std::ptrdiff_t>(footer) || value_size > footer - value_at)
            return std::nullopt;
        tag.items.push_back({std::string(reinterpret_cast<const char*>(mp3.data()) + at + 8, value_at - 1 - at - 8),
                             mp3.subspan(at, value_at + value_size - at), mp3.subspan(value_at, value_size)});
        at = value_at + value_size;
    }
    if (at != footer)
        return std::nullopt;
    return tag;
}

// A header or footer of an APE tag of `size` (items and footer) and `count` items.
void put_ape_frame(std::vector<std::uint8_t>& out, const ape_tag& tag, std::size_t size, std::size_t count, bool header)
{
    out.insert(out.end(), {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X'});
    put_le32(out, tag.version);
    put_le32(out, static_cast<std::uint32_t>(size));
    put_le32(out, static_cast<std::uint32_t>(count));
    put_le32(out, header ? tag.flags | 0x20000000u : tag.flags & ~0x20000000u);
    out.insert(out.end(), 8, 0);
}

// The items of `tag` with `changes` made.
std::vector<std::uint8_t> changed_items(const ape_tag& tag, const std::vector<id3_change>& changes, std::size_t& count)
{
    std::vector<std::uint8_t> items;
    std::vector<bool> placed(changes.size(), false);
    const auto put_new = [&](const id3_change& c) {
        const char* key = ape_key(c);
        put_le32(items, static_cast<std::uint32_t>(c.text->size()));
        put_le32(items, 0);
        items.insert(items.end(), key, key + std::strlen(key) + 1);
        items.insert(items.end(), c.text->begin(), c.text->end());
        ++count;
    };
    for (const ape_item& item : tag.items) {
        const auto c = std::find_if(changes.begin(), changes.end(), [&](const id3_change& c) { return ape_changed_by(item.key, c); });
        if (c == changes.end()) {
            items.insert(items.end(), item.whole.begin(), item.whole.end());
            ++count;
            continue;
        }
        const auto i = static_cast<std::size_t>(c - changes.begin());
        if (!placed[i] && c->text && !c->text->empty())
            put_new(*c);
        placed[i] = true;
    }
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (!placed[i] && changes[i].text && !changes[i].text->empty() && ape_key(changes[i]) != nullptr)
            put_new(changes[i]);
    return items;
}

// A field of the ID3v1 block: where it lies and how long it is.
struct v1_field {
    std::size_t at;
    std::size_t length;
};

std::optional<v1_field> v1_field_of(const id3_change& c, std::span<const std::uint8_t> v1)
{
    const bool v11 = v1[125] == 0 && v1[126] != 0;
    if (c.id == "TIT2")
        return v1_field{3, 30};
    if (c.id == "TPE1")
        return v1_field{33, 30};
    if (c.id == "TALB")
        return v1_field{63, 30};
    if (c.id == "TYER")
        return v1_field{93, 4};
    if (c.id == "COMM")
        return v1_field{97, v11 ? std::size_t{28} : std::size_t{30}};
    return std::nullopt;
}

// The ID3v1 genre byte of the name `text`; 255 (none) for another.
std::uint8_t v1_genre(const std::string& text)
{
    for (int i = 0; i < prop::media_tables::genre_count; ++i)
        if (same_key(text, prop::media_tables::genre(i)))
            return static_cast<std::uint8_t>(i);
    return 255;
}

// The ID3v1 block `v1` (128 bytes) with `changes` made.
void change_v1(std::span<std::uint8_t> v1, const std::vector<id3_change>& changes)
{
    const bool v11 = v1[125] == 0 && v1[126] != 0;
    for (const id3_change& c : changes) {
        const std::string text = c.text ? *c.text : std::string();
        if (const auto field = v1_field_of(c, v1)) {
            const bool fits = text.size() <= field->length
                              && std::all_of(text.begin(), text.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; });
            std::fill_n(v1.begin() + static_cast<std::ptrdiff_t>(field->at), field->length, 0);
            if (fits)
                std::copy(text.begin(), text.end(), v1.begin() + static_cast<std::ptrdiff_t>(field->at));
        } else if (c.id == "TCON") {
            v1[127] = text.empty() ? 255 : v1_genre(text);
        } else if (c.id == "TRCK" && v11) {
            const int track = std::atoi(text.c_str());
            v1[126] = static_cast<std::uint8_t>(track > 0 && track <= 255 ? track : 0);
        }
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> mp3_end_tags_with(std::vector<std::uint8_t> mp3, std::size_t after,
                                                           const std::vector<id3_change>& changes)
{
    const auto tag = read_ape(mp3, after);
    if (!tag)
        return std::nullopt;
    if (has_v1(mp3, after))
        change_v1(std::span<std::uint8_t>(mp3).last(id3v1_size), changes);
    if (tag->end == 0)
        return mp3;
    std::size_t count = 0;
    const std::vector<std::uint8_t> items = changed_items(*tag, changes, count);
    const std::size_t size = items.size() + ape_footer_size;
    std::vector<std::uint8_t> out(mp3.begin(), mp3.begin() + static_cast<std::ptrdiff_t>(tag->start));
    if (tag->header)
        put_ape_frame(out, *tag, size, count, /*header=*/true);
    out.insert(out.end(), items.begin(), items.end());
    put_ape_frame(out, *tag, size, count, /*header=*/false);
    out.insert(out.end(), mp3.begin() + static_cast<std::ptrdiff_t>(tag->end), mp3.end());
    return out;
}

std::string mp3_end_tags_differ(std::span<const std::uint8_t> mp3, std::size_t after,
                                const std::vector<id3_change>& changes)
{
    const auto tag = read_ape(mp3, after);
    if (!tag)
        return "the APE tag";
    for (const id3_change& c : changes) {
        const std::string asked = c.text ? *c.text : std::string();
        for (const ape_item& item : tag->items)
            if (ape_changed_by(item.key, c)
                && std::string_view(reinterpret_cast<const char*>(item.value.data()), item.value.size()) != asked)
                return "the APE item " + item.key;
    }
    if (!has_v1(mp3, after))
        return {};
    const auto v1 = mp3.last(id3v1_size);
    for (const id3_change& c : changes) {
        const auto field = v1_field_of(c, v1);
        if (!field)
            continue;
        const char* bytes = reinterpret_cast<const char*>(v1.data()) + field->at;
        const std::string held(bytes, strnlen(bytes, field->length));
        if (!held.empty() && held != (c.text ? *c.text : std::string()))
            return "the ID3v1 field of " + c.id;
    }
    return {};
}

}  // namespace prop::xmp_io
