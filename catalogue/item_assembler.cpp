/*
 * Arranges one folder listing in hash tables, then answers for a media path what the listing and
 * its sidecars add to its properties. assemble() runs once, from either constructor: it reports
 * the names present to the index, pairs the sidecars and fills m_files. The merge methods are
 * const and only look up those tables, so they can be called for any path; an unlisted one gets no
 * file facts. XMP is read while assembling, through the index's cache, whereas a .thm file is
 * opened only when a merge asks for it.
 */
#include "catalogue/item_assembler.h"

#include "catalogue/file_item.h"
#include "foundation/file.h"
#include "foundation/fold.h"
#include "foundation/text.h"
#include "media/codecs.h"
#include "metadata/xmp_files.h"
#include "platform/file_system.h"

#include <algorithm>

namespace te {

namespace {

// Camera thumbnails are a few kilobytes; a larger ".thm" is not used as a
// picture.
constexpr std::uint64_t max_thumbnail_sidecar_bytes = 4 * 1024 * 1024;

bool is_placeholder(const listed_file& file)
{
    return file.attributes != platform::invalid_file_attributes
        && (file.attributes & cloud_placeholder_attributes) != 0;
}

bool has_extension(const file_path& path, const char* extension)
{
    const char* name = path.name();
    const std::size_t dot = find_extension(name);
    return dot != std::string_view::npos && str::icmp(name + dot, extension) == 0;
}

// `properties` without its LastScan entry (the cache's own stamp).
prop::set without_last_scan(const prop::set& properties)
{
    // The stamp is the sidecar's write time, so it must not reach the media file through
    // merge_xmp().
    prop::set out;
    for (const prop::key_val& entry : properties)
        if (entry.key != prop::last_scan)
            out.insert(entry);
    return out;
}

// The values of `source` for keys that `target` lacks.
void fill_missing(prop::set& target, const prop::set& source)
{
    for (const prop::key_val& entry : source)
        if (!entry.is_empty() && target.is_null(entry.key))
            target.insert(entry);
}

std::int32_t seconds_of(date_t date)
{
    return date.to_seconds_since_2000();
}

}  // namespace

bool is_sidecar(file_kind kind)
{
    return kind == file_kind::xmp_sidecar || kind == file_kind::thumbnail_sidecar || kind == file_kind::subtitles;
}

bool is_edit_backup(const char* name)
{
    // The closing dot is part of the match: "a.ORIGINAL.jpg" counts, "a.original" does not.
    return !str::find_folded(str::text_range(name), str::text_range(".original.")).is_null();
}

// Must agree with base_eq: names that differ only in case have to hash alike, or a lookup of
// "IMG_1" would miss the entry made from "img_1.xmp".
std::size_t item_assembler::base_hash::operator()(const file_path& path) const
{
    return std::hash<folder_path>()(path.folder()) ^ str::ihash()(path.name().c_str());
}

bool item_assembler::base_eq::operator()(const file_path& a, const file_path& b) const
{
    return a.folder() == b.folder() && str::icmp(a.name(), b.name()) == 0;
}

item_assembler::item_assembler(assembler_index_i& index, folder_path folder, bool show_hidden)
{
    assemble(index, folder, list_folder_contents(folder, show_hidden));
}

item_assembler::item_assembler(assembler_index_i& index, folder_path folder, const folder_contents& listing)
{
    assemble(index, folder, listing);
}

item_assembler::~item_assembler() = default;

void item_assembler::assemble(assembler_index_i& index, folder_path folder, const folder_contents& listing)
{
    // Vanished files are left out, so the index flags them as missing if it knows them. The sort
    // compares as string_view to give the byte order that mark_missing() requires.
    std::vector<str::cached> names;
    names.reserve(listing.files.size());
    for (const listed_file& file : listing.files)
        if (file.attributes != platform::invalid_file_attributes)
            names.push_back(file.path.name());
    std::sort(names.begin(), names.end(),
              [](str::cached a, str::cached b) { return std::string_view(a) < std::string_view(b); });
    index.mark_missing(folder, names);
    m_temp_names = listing.temp_names;

    for (const listed_folder& sub : listing.folders)
        m_folders.emplace(sub.folder, sub);

    for (const listed_file& file : listing.files) {
        if (!is_placeholder(file)) {
            if (has_extension(file.path, ".xmp"))
                pair_xmp(index, folder, file);
            else if (has_extension(file.path, ".thm"))
                m_thumbnail_sidecars.insert_or_assign(file.path.without_extension(), file.path);
            else if (has_extension(file.path, ".srt"))
                m_subtitle_sidecars.insert_or_assign(file.path.without_extension(), file.path);
        }
        const bool listed = !file.path.name().empty() && file.attributes != platform::invalid_file_attributes
            && !(file.attributes & platform::attribute_directory);
        if (listed)
            m_files.insert_or_assign(file.path, file);
    }
}

void item_assembler::pair_xmp(assembler_index_i& index, folder_path folder, const listed_file& sidecar)
{
    const std::int32_t last_write = seconds_of(sidecar.modified);
    prop::set properties;
    if (auto cached = index.cached_sidecar(sidecar.path, last_write)) {
        properties = without_last_scan(*cached);
    } else {
        prop::xmp_io::parse(sidecar.path, properties);
        // The name is kept with the values because xmp_written() finds the sidecar's record by it.
        properties.set_text(prop::xmp, sidecar.path.name());
        // Only the copy for the cache gets LastScan; the set used for pairing stays without it,
        // just as when it comes from the cache.
        prop::set stored = properties;
        stored.set_int(prop::last_scan, last_write);
        index.store_sidecar(sidecar.path, stored);
    }
    // One sidecar can be entered twice: "IMG_1.xmp" with RawFile "IMG_2.CR2" goes under
    // "IMG_2.CR2" and under "IMG_1". This insert has to copy, and to come first, because the last
    // one moves the set away.
    if (const char* raw = properties.get_text(prop::raw_file, nullptr); !str::is_empty(raw))
        m_xmp_properties.insert_or_assign(file_path(folder, raw), properties);
    m_xmp_properties.insert_or_assign(sidecar.path.without_extension(), std::move(properties));
}

std::optional<listed_file> item_assembler::find(const file_path& path) const
{
    const auto found = m_files.find(path);
    if (found == m_files.end())
        return std::nullopt;
    return found->second;
}

void item_assembler::merge_file_facts(const file_path& path, prop::set& properties) const
{
    const auto found = m_files.find(path);
    if (found == m_files.end())
        return;
    properties.set_u64_as_real(prop::size, found->second.size);
    properties.set_date(prop::modified, found->second.modified);
    properties.set_text(prop::file_name, path.name());
}

const prop::set* item_assembler::paired_xmp(const file_path& path) const
{
    // For "IMG_1.JPG" the whole name is tried first, which finds "IMG_1.JPG.xmp", then "IMG_1",
    // which finds "IMG_1.xmp". The pointer returned leads into the table, so it lives no longer
    // than the assembler.
    auto found = m_xmp_properties.find(path);
    if (found == m_xmp_properties.end())
        found = m_xmp_properties.find(path.without_extension());
    return found == m_xmp_properties.end() ? nullptr : &found->second;
}

void item_assembler::merge_xmp(const file_path& path, prop::set& properties) const
{
    if (const prop::set* sidecar = paired_xmp(path))
        properties.merge(*sidecar);
}

date_t item_assembler::xmp_written(const file_path& path) const
{
    const prop::set* sidecar = paired_xmp(path);
    const char* name = sidecar ? sidecar->get_text(prop::xmp, nullptr) : nullptr;
    if (str::is_empty(name))
        return date_t();
    // m_files is searched by exact name, and a sidecar that vanished was never entered there, so
    // it gives the zero date.
    const auto listed = m_files.find(file_path(path.folder(), name));
    return listed == m_files.end() ? date_t() : listed->second.modified;
}

void item_assembler::merge_listing(const file_path& path, prop::set& properties) const
{
    merge_file_facts(path, properties);
    merge_xmp(path, properties);
}

const listed_file* item_assembler::paired_thumbnail(const file_path& path) const
{
    const auto paired = m_thumbnail_sidecars.find(path.without_extension());
    if (paired == m_thumbnail_sidecars.end())
        return nullptr;
    // assemble() pairs a vanished sidecar but keeps it out of m_files, so this second lookup drops
    // it.
    const auto listed = m_files.find(paired->second);
    if (listed == m_files.end() || is_placeholder(listed->second))
        return nullptr;
    return &listed->second;
}

void item_assembler::merge_thumbnail_values(const file_path& path, prop::set& properties) const
{
    const listed_file* sidecar = paired_thumbnail(path);
    if (!sidecar)
        return;
    prop::set sidecar_properties;
    pix::image picture;
    (void)pix::codecs().scan_metadata(sidecar->path, picture, sidecar_properties);  // what it read is kept either way
    fill_missing(properties, sidecar_properties);
    properties.set_text(prop::thumbnail, sidecar->path.name());
}

void item_assembler::merge_thumbnail_sidecar(const file_path& path, prop::set& properties, pix::image& thumbnail,
                                             bool& thumbnail_loaded) const
{
    const listed_file* paired = paired_thumbnail(path);
    if (!paired)
        return;
    const listed_file& sidecar = *paired;
    const date_t loaded = properties.get_date(prop::last_thumbnail_load, date_t());
    // The times are compared in whole seconds: a load in second 100 covers a sidecar written in
    // second 100, while one written in second 101 is read again. Returning here leaves `thumbnail`
    // and `thumbnail_loaded` as the caller set them.
    if (!properties.is_null(prop::last_thumbnail_load) && seconds_of(loaded) >= seconds_of(sidecar.modified))
        return;
    // The sidecar describes the same shot: its values fill what the file's
    // own scan lacks, but never replace the file's size, format or date.
    prop::set sidecar_properties;
    pix::image picture;
    (void)pix::codecs().scan_metadata(sidecar.path, picture, sidecar_properties);  // what it read is kept either way
    // Where the scan gave no complete picture, the .thm file itself is taken as the picture, up to
    // 4 * 1024 * 1024 = 4194304 bytes; the bound keeps a large file from being loaded whole.
    if (!picture.is_complete() && sidecar.size <= max_thumbnail_sidecar_bytes)
        picture = pix::image(load_file(sidecar.path));
    fill_missing(properties, sidecar_properties);
    properties.set_text(prop::thumbnail, sidecar.path.name());
    properties.set_date(prop::last_thumbnail_load, date_t::now());
    thumbnail = picture;
    thumbnail_loaded = true;
}

void item_assembler::merge_scan_result(const file_path& path, prop::set& properties, pix::image& thumbnail,
                                       bool& thumbnail_loaded) const
{
    // The facts go in first, so Size and Modified of a listed file are present before the .thm
    // values fill the gaps and cannot come from the .thm. XMP is merged last, onto what the other
    // sources gave.
    merge_file_facts(path, properties);
    merge_thumbnail_sidecar(path, properties, thumbnail, thumbnail_loaded);
    if (const auto subtitles = m_subtitle_sidecars.find(path.without_extension()); subtitles != m_subtitle_sidecars.end())
        properties.set_text(prop::subtitles, subtitles->second.name());
    merge_xmp(path, properties);
}

}  // namespace te
