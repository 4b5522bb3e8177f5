/*
 * Turns the mounted removable volumes into the entries an import shows. list_drives makes one
 * entry per volume; when counting is asked for, a fresh file_counter walks that volume and
 * drive_details words its tally. The used bytes come from the file system's own totals, so they
 * need no walk and can differ from the sum of the file sizes.
 */
#include "commands/drive_list.h"

#include "commands/folder_walk.h"
#include "metadata/file_type.h"
#include "metadata/media_words.h"
#include "metadata/property_format.h"

#include <QStorageInfo>


namespace te {
namespace {

// The word of a media kind in a drive's details.
const char* kind_word(int kind, bool plural)
{
    switch (kind) {
    case 4: return plural ? "playlists" : "playlist";
    case 5: return plural ? "XMP sidecars" : "XMP sidecar";
    case 6: return plural ? "thumbnails" : "thumbnail";
    case 7: return plural ? "subtitle files" : "subtitle file";
    default: return prop::media_type_name(kind, plural);
    }
}

}  // namespace

void file_counter::count(const std::vector<std::string>& folders)
{
    walk_files(folders, [](const std::string&) {}, [this](const std::string& path, const platform::file_info& info) {
        bytes += info.size;
        ++files;
        const auto kind = static_cast<int>(file_type::find(path.c_str()).kind);
        // A kind outside the array, such as -1 or 8, is counted under 0, which keeps the index in
        // range.
        ++kinds[kind >= 0 && kind < static_cast<int>(kinds.size()) ? kind : 0];
    });
}

std::string drive_details(const file_counter& counter)
{
    if (counter.files == 0)
        return {};
    char size[64];
    std::string out = std::to_string(counter.files) + " items " + prop::format_size(counter.bytes, size, sizeof size, false);
    bool first = true;
    // Kind 0 is skipped, so the kinds can add up to less than the total: of 5 files, two of kind
    // 4, one of kind 5 and two of kind 0 give "2 playlists, 1 XMP sidecar" under the line for 5
    // items.
    for (int kind = 1; kind <= 7; ++kind) {
        const int n = counter.kinds[static_cast<std::size_t>(kind)];
        if (n == 0)
            continue;
        out += first ? "\n" : ", ";
        first = false;
        out += std::to_string(n) + " " + kind_word(kind, n > 1);
    }
    return out;
}

std::uint64_t drive_used_bytes(const std::string& root)
{
    const QStorageInfo storage(QString::fromStdString(root));
    if (!storage.isValid() || !storage.isReady())
        return 0;
    const qint64 total = storage.bytesTotal();
    const qint64 free = storage.bytesFree();
    // Subtracts only when the result is positive, since a negative one would turn into a huge
    // unsigned number: 100 total and 30 free give 70, equal values give 0.
    return total > free && free >= 0 ? static_cast<std::uint64_t>(total - free) : 0;
}

std::vector<drive_info> list_drives(const platform::removable_volumes_i& volumes, bool count_files)
{
    std::vector<drive_info> out;
    for (const platform::removable_volume& volume : volumes.list()) {
        drive_info drive;
        drive.root = volume.root;
        drive.display = volume.label.empty() ? volume.root : volume.root + " - " + volume.label;
        if (count_files) {
            file_counter counter;
            counter.count({volume.root});
            drive.details = drive_details(counter);
        }
        drive.used = drive_used_bytes(volume.root);
        out.push_back(std::move(drive));
    }
    return out;
}

}  // namespace te
