// metadata/exif_iptc_in_step.cpp: the EXIF and IPTC values of a photo
// brought in line with an edit of its XMP: the EXIF rating, position and
// dates patched in place, the IPTC datasets and EXIF entries a JPEG's
// readers take along with its packet.
#include "metadata/exif_iptc_in_step.h"

#include "foundation/file_path.h"
#include "foundation/text.h"
#include "metadata/exif_tags.h"
#include "metadata/file_source.h"
#include "metadata/iptc_reader.h"
#include "metadata/metadata_edits.h"
#include "metadata/photo_scanner.h"
#include "metadata/xmp_edit.h"
#include "metadata/xmp_write_support.h"

#include <algorithm>
#include <sstream>
#include <tuple>

namespace prop::xmp_io {

platform::result<exif_block> patched_exif(const std::string& path, const exif_patch& patch)
{
    const te::file_source source(path);
    if (!source.is_open())
        return platform::result<exif_block>::failure(EIO, "the file cannot be opened");
    const photo_scanner scan(source);
    if (scan.exif.empty())
        return exif_block{};
    exif_block block{std::vector<std::uint8_t>(static_cast<std::size_t>(scan.exif.size)), scan.exif.offset};
    if (!source.read(scan.exif.offset, block.bytes))
        return platform::result<exif_block>::failure(EIO, "the EXIF block cannot be read");
    if (patch(block.bytes) == 0)
        block.bytes.clear();
    return block;
}

// The keywords of the JPEG, TIFF or Photoshop document `path`'s IPTC, as
// the reader takes them; none when it has no such block or cannot be read.
te::tag_list iptc_keywords(const te::file_path& path)
{
    if (lower_extension(path) == ".psd") {
        const auto bytes = read_whole(path.str());
        const auto block = bytes ? psd_iptc(*bytes) : std::nullopt;
        prop::set read;
        if (block)
            prop::iptc::parse(*block, read);
        return tags_of(read);
    }
    const te::file_source file(path.str());
    if (!file.is_open())
        return {};
    const photo_scanner scan(file);
    if (scan.iptc.empty())
        return {};
    constexpr std::uint64_t max_block_size = 16 * 1024 * 1024;
    prop::set read;
    prop::iptc::parse(prop::iptc::join_app13(te::whole(file), scan.iptc, max_block_size), read);
    return tags_of(read);
}

// True when the JPEG `path` holds a GPS position (latitude and longitude)
// in its own EXIF block.
bool exif_has_gps(const te::file_path& path)
{
    if (!is_jpeg(path))
        return false;
    const te::file_source file(path.str());
    if (!file.is_open())
        return false;
    const photo_scanner scan(file);
    if (scan.exif.empty())
        return false;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(scan.exif.size));
    if (!file.read(scan.exif.offset, block))
        return false;
    bool latitude = false;
    bool longitude = false;
    prop::exif::visit(std::span<const std::uint8_t>(block), [&](prop::exif::exif_dir_entry& e) {
        if (e.kind != prop::exif::exif_dir_entry::gps_kind)
            return;
        latitude = latitude || e.tag == te::exif_tag::latitude;
        longitude = longitude || e.tag == te::exif_tag::longitude;
    });
    return latitude && longitude;
}

// The EXIF form of the position `edits` sets.
prop::exif::gps_position exif_position_of(const metadata_edits& edits)
{
    prop::exif::gps_position position;
    const auto latitude = to_dms(edits.latitude);
    const auto longitude = to_dms(edits.longitude);
    for (int i = 0; i < 3; ++i) {
        position.latitude[i] = static_cast<std::uint32_t>(latitude[i]);
        position.longitude[i] = static_cast<std::uint32_t>(longitude[i]);
    }
    position.south = edits.latitude < 0;
    position.west = edits.longitude < 0;
    return position;
}

// The IPTC datasets the metadata reader takes (iptc_reader.cpp) that an
// edit of `edits` sets or clears, and the EXIF description and position.
namespace {

// The ID3 texts `edits` set or remove: the display text of each value (a
// track "3/12"), the rating as its stars.
std::vector<id3_change> id3_changes_of(const metadata_edits& edits)
{
    static const std::pair<const prop::key*, const char*> frames[] = {
        {prop::title, "TIT2"},  {prop::artist, "TPE1"}, {prop::album, "TALB"}, {prop::album_artist, "TPE2"},
        {prop::genre, "TCON"},  {prop::track, "TRCK"},  {prop::disk, "TPOS"},  {prop::year, "TYER"},
        {prop::comment, "COMM"}, {prop::rating, "POPM"},
    };
    std::vector<id3_change> changes;
    for (const auto& [key, id] : frames) {
        if (!edits.values.is_null(key))
            changes.push_back({id, key == prop::rating ? std::to_string(std::clamp(edits.values.get_int(key, 0), 0, 5))
                                                       : edits.values.text(key, false)});
        else if (!edits.removed.is_null(key))
            changes.push_back({id, std::nullopt});
    }
    return changes;
}

// The keywords of the XPKeywords value `old` (UTF-16LE, parted by ';')
// without the tags `removed` and with those `added` after them, parted by
// ';' again. Keywords compare as tags do, without regard to case.
std::string edited_xp_keywords(std::span<const std::uint8_t> old, const te::tag_list& removed, const te::tag_list& added)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < old.size(); i += 2) {
        const auto unit = static_cast<char16_t>(old[i] | old[i + 1] << 8);
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    const auto in = [](const te::tag_list& list, const std::string& word) {
        return std::any_of(list.begin(), list.end(), [&](str::cached t) { return str::icmp(t.c_str(), word.c_str()) == 0; });
    };
    std::vector<std::string> kept;
    std::istringstream words(str::utf16_to_utf8(units));
    for (std::string word; std::getline(words, word, ';');) {
        const auto first = word.find_first_not_of(' ');
        word = first == std::string::npos ? std::string() : word.substr(first, word.find_last_not_of(' ') - first + 1);
        if (!word.empty() && !in(removed, word))
            kept.push_back(word);
    }
    std::string joined;
    for (const std::string& word : kept)
        joined += (joined.empty() ? "" : ";") + word;
    for (str::cached tag : added)
        if (!std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return str::icmp(k.c_str(), tag.c_str()) == 0; }))
            joined += (joined.empty() ? "" : ";") + std::string(tag.c_str());
    return joined;
}

// The entries of the first EXIF directory `edits` set or remove: Artist
// and Copyright as text, the title, comment, artist and keywords in the
// XP texts.
std::vector<legacy_edit::exif_entry_change> exif_entries_of(const metadata_edits& edits)
{
    static const std::tuple<const prop::key*, std::uint16_t, bool> entries[] = {
        {prop::artist, te::exif_tag::artist, false},    {prop::copyright, te::exif_tag::copyright, false},
        {prop::title, te::exif_tag::xp_title, true},    {prop::comment, te::exif_tag::xp_comment, true},
        {prop::artist, te::exif_tag::xp_author, true},
    };
    std::vector<legacy_edit::exif_entry_change> changes;
    if (touches_tags(edits))
        changes.push_back({te::exif_tag::xp_keywords, te::tiff_type::byte,
                           [removed = tags_of(edits.removed), added = tags_of(edits.values)](std::span<const std::uint8_t> old) {
                               return exif_xp_value(edited_xp_keywords(old, removed, added));
                           }});
    for (const auto& [key, tag, xp] : entries) {
        if (edits.values.is_null(key) && edits.removed.is_null(key))
            continue;
        const std::string text = edits.values.is_null(key) ? std::string() : edits.values.text(key, false);
        std::vector<std::uint8_t> value = xp ? exif_xp_value(text) : exif_ascii_value(text);
        changes.push_back({tag, xp ? te::tiff_type::byte : te::tiff_type::ascii,
                           [value](std::span<const std::uint8_t>) { return value; }});
    }
    return changes;
}

}  // namespace

std::vector<std::uint8_t> exif_ascii_value(const std::string& text)
{
    std::vector<std::uint8_t> value(text.begin(), text.end());
    if (!value.empty())
        value.push_back(0);
    return value;
}

std::vector<std::uint8_t> exif_xp_value(const std::string& text)
{
    std::vector<std::uint8_t> value;
    for (const char16_t unit : str::utf8_to_utf16(text.c_str(), static_cast<std::ptrdiff_t>(text.size()))) {
        value.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        value.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    if (!value.empty())
        value.insert(value.end(), {0, 0});
    return value;
}

legacy_edit legacy_edit_of(const metadata_edits& edits)
{
    legacy_edit legacy;
    const auto text_change = [&](std::uint8_t dataset, std::string value) {
        legacy.iptc.push_back({dataset, [value = std::move(value)](const std::vector<std::string>&) {
                                   return value.empty() ? std::vector<std::string>() : std::vector<std::string>{value};
                               }});
    };
    for (const auto& [key, dataset] : {std::pair{prop::title, 5}, std::pair{prop::artist, 80},
                                       std::pair{prop::copyright, 116}, std::pair{prop::description, 120}}) {
        if (!edits.values.is_null(key))
            text_change(static_cast<std::uint8_t>(dataset), edits.values.text(key, false));
        else if (!edits.removed.is_null(key))
            text_change(static_cast<std::uint8_t>(dataset), {});
    }
    if (!edits.values.is_null(prop::description))
        legacy.description = edits.values.text(prop::description, false);
    else if (!edits.removed.is_null(prop::description))
        legacy.description = std::string();
    if (has_place(edits)) {
        text_change(90, str::is_empty(edits.city) ? std::string() : std::string(edits.city.c_str()));
        text_change(95, str::is_empty(edits.state) ? std::string() : std::string(edits.state.c_str()));
        text_change(101, str::is_empty(edits.country) ? std::string() : std::string(edits.country.c_str()));
    }
    static const std::pair<const prop::key*, const char*> info_ids[] = {
        {prop::title, "INAM"},   {prop::artist, "IART"}, {prop::copyright, "ICOP"},
        {prop::comment, "ICMT"}, {prop::genre, "IGNR"},
    };
    for (const auto& [key, id] : info_ids) {
        if (!edits.values.is_null(key))
            legacy.info.emplace_back(id, edits.values.text(key, false));
        else if (!edits.removed.is_null(key))
            legacy.info.emplace_back(id, std::string());
    }
    legacy.id3 = id3_changes_of(edits);
    legacy.exif_entries = exif_entries_of(edits);
    if (has_coordinates(edits)) {
        const auto position = exif_position_of(edits);
        std::copy(std::begin(position.latitude), std::end(position.latitude), legacy.latitude);
        std::copy(std::begin(position.longitude), std::end(position.longitude), legacy.longitude);
        legacy.south = position.south;
        legacy.west = position.west;
    }
    return legacy;
}

// The IPTC keywords `old` (in file order) made the list `tags`: the old
// ones that stay, in their order, then the new ones in the list's order.
// Keywords compare as tags do, without regard to case.
std::vector<std::string> keywords_in_their_order(const std::vector<std::string>& old, const std::vector<std::string>& tags)
{
    const auto in = [](const std::vector<std::string>& list, const std::string& tag) {
        return std::any_of(list.begin(), list.end(), [&](const std::string& t) { return str::icmp(t.c_str(), tag.c_str()) == 0; });
    };
    std::vector<std::string> kept;
    for (const std::string& keyword : old)
        if (in(tags, keyword) && !in(kept, keyword))
            kept.push_back(keyword);
    for (const std::string& tag : tags)
        if (!in(kept, tag))
            kept.push_back(tag);
    return kept;
}

}  // namespace prop::xmp_io
