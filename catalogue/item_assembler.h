// catalogue/item_assembler.h: turns the listing of one folder into the
// material items are made from: a table of its sub-folders, a table of its
// files, and the pairing of sidecar files with the media files they belong
// to. Sidecars carry metadata for a file of the same base name: an XMP
// packet (".xmp"), a camera's small JPEG thumbnail (".thm") and subtitles
// (".srt").
//
// Pairing rule:
//  1. Sidecars pair only within the folder, by base name without regard to
//     ASCII case (".XMP" beside "IMG_1.CR2" pairs); the base name is the
//     name without its last extension.
//  2. A media file P takes the XMP found under its whole name (an XMP whose
//     RawFile names P, or one named P's name + ".xmp"), else the one under
//     its base name; several files of one base name (IMG_1.JPG, IMG_1.CR2)
//     share that one. When two XMP files claim the same name, the later in
//     listing order wins.
//  3. ".thm" and ".srt" pair by base name only.
//  4. A cloud placeholder (attribute bits 0x451000) is never read; it is
//     listed like any file.
// File identity stays byte for byte: "IMG.JPG" and "img.jpg" are two files
// (both pair with "img.xmp").
//
// One assembler serves one folder on one thread and is then dropped. Its
// lasting effects go to the item index through assembler_index_i: the
// missing flags of the folder's known files and the cache of parsed XMP
// sidecars, which spares re-reading an unchanged sidecar.
#pragma once

#include "metadata/file_type.h"
#include "foundation/file_path.h"
#include "foundation/folder_listing.h"
#include "foundation/no_copy.h"
#include "metadata/image.h"
#include "metadata/property_set.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace te {

// What the assembler asks of the item index; the index guards these with
// its own lock.
class assembler_index_i {
public:
    virtual ~assembler_index_i() = default;

    // Sets the missing flag of every known file of `folder` exactly when its
    // name is not among `listed_names` (sorted byte-wise).
    virtual void mark_missing(folder_path folder, const std::vector<str::cached>& listed_names) = 0;

    // The properties cached for the sidecar `path` when the cache holds it
    // with LastScan equal to `last_write` (seconds since 2000), else nothing.
    [[nodiscard]] virtual std::optional<prop::set> cached_sidecar(const file_path& path, std::int32_t last_write) = 0;

    // Caches the properties parsed from the sidecar `path`, whose LastScan
    // holds the sidecar's last-write time.
    virtual void store_sidecar(const file_path& path, const prop::set& properties) = 0;
};

// Keeps nothing: every sidecar is parsed on every listing.
class null_assembler_index final : public assembler_index_i {
public:
    void mark_missing(folder_path, const std::vector<str::cached>&) override {}
    [[nodiscard]] std::optional<prop::set> cached_sidecar(const file_path&, std::int32_t) override { return std::nullopt; }
    void store_sidecar(const file_path&, const prop::set&) override {}
};

// True for the sidecar kinds (XMP, thumbnail, subtitles), which never become
// items of their own.
bool is_sidecar(file_kind kind);

// True for the backups that photo edits keep beside the photo ("a name
// holding ".original.", as "photo.original.jpg", whatever the case): never
// items of their own, never listed into the index, never counted.
bool is_edit_backup(const char* name);

class item_assembler : public no_copy {
public:
    // Hashing of file paths by folder and case-folded name, for the
    // sidecar tables.
    struct base_hash {
        std::size_t operator()(const file_path& path) const;
    };
    struct base_eq {
        bool operator()(const file_path& a, const file_path& b) const;
    };

    using file_table = std::unordered_map<file_path, listed_file>;
    using folder_table = std::unordered_map<folder_path, listed_folder>;
    using xmp_table = std::unordered_map<file_path, prop::set, base_hash, base_eq>;
    using sidecar_table = std::unordered_map<file_path, file_path, base_hash, base_eq>;

    // Lists `folder` (list_folder_contents) and assembles the listing.
    item_assembler(assembler_index_i& index, folder_path folder, bool show_hidden);

    // Assembles a listing made elsewhere of `folder`; records whose
    // attributes are invalid (the file vanished) take part in sidecar
    // pairing but never enter files().
    item_assembler(assembler_index_i& index, folder_path folder, const folder_contents& listing);

    ~item_assembler() override;

    // Every listed file, sidecars included, by path.
    const file_table& files() const { return m_files; }
    // Every listed sub-folder.
    const folder_table& folders() const { return m_folders; }
    // The listing met a name of the program's temporary files.
    bool has_temp_names() const { return m_temp_names; }

    // The record of `path`; none when it was not listed.
    [[nodiscard]] std::optional<listed_file> find(const file_path& path) const;

    // Completes `properties` of the listed file `path` for a query: Size,
    // Modified and FileName from the listing, then the values of its XMP
    // sidecar (prop::set::merge).
    void merge_listing(const file_path& path, prop::set& properties) const;

    // The last-write time of the XMP sidecar that merge_listing takes for
    // `path`; the zero date when it has none.
    date_t xmp_written(const file_path& path) const;

    // The values of the ".thm" sidecar of `path` where `properties` has
    // none, as merge_scan_result gives them when it loads that sidecar, but
    // without its picture and whether or not it was loaded before: for a
    // set made anew from the file.
    void merge_thumbnail_values(const file_path& path, prop::set& properties) const;

    // Completes a freshly scanned set of `path` for the indexer: as
    // merge_listing, and also its ".thm" sidecar (read again only when it is
    // newer than LastThumbnailLoad; Thumbnail and LastThumbnailLoad set,
    // its picture into `thumbnail`, `thumbnail_loaded` set, and its values
    // only where the set has none) and its ".srt" sidecar (Subtitles).
    void merge_scan_result(const file_path& path, prop::set& properties, pix::image& thumbnail,
                           bool& thumbnail_loaded) const;

private:
    void assemble(assembler_index_i& index, folder_path folder, const folder_contents& listing);
    void pair_xmp(assembler_index_i& index, folder_path folder, const listed_file& sidecar);
    void merge_file_facts(const file_path& path, prop::set& properties) const;
    const prop::set* paired_xmp(const file_path& path) const;
    void merge_xmp(const file_path& path, prop::set& properties) const;
    const listed_file* paired_thumbnail(const file_path& path) const;
    void merge_thumbnail_sidecar(const file_path& path, prop::set& properties, pix::image& thumbnail,
                                 bool& thumbnail_loaded) const;

    file_table m_files;
    folder_table m_folders;
    xmp_table m_xmp_properties;         // by whole name and by base name
    sidecar_table m_thumbnail_sidecars; // base path -> ".thm" file
    sidecar_table m_subtitle_sidecars;  // base path -> ".srt" file
    bool m_temp_names = false;
};

}  // namespace te
