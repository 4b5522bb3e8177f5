// catalogue/item_set.h: items taken together: the items shown, the user's
// selection, the items a command works on or a query found. Commands ask a
// set whether they may act on it (the capability checks, which also write
// the reasons for the user) and take from it the file lists, the preview
// thumbnails and the summary line. A value: each thread works on its own
// copy; copies share the items.
#pragma once

#include "catalogue/item_summary.h"
#include "foundation/date.h"
#include "foundation/file_path.h"
#include "media/geometry.h"
#include "metadata/image.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class application_registry_i;
}

namespace te {

class drawable_item;
class file_item;
class folder_item;

// Figures of the view's options menu over a set's files.
struct selection_counts {
    std::int32_t with_duplicates = 0;    // duplicates above 1
    std::int32_t with_sidecars = 0;      // at least one sidecar
    std::int32_t untagged = 0;           // photos, videos, audio without a Tag entry
    std::int32_t unlocated = 0;          // ... without Country
    std::int32_t unrated = 0;            // ... without Rating
    std::int32_t uncredited = 0;         // ... without Credit
    std::int32_t flagged_for_action = 0; // flag 1
    std::int32_t flagged_for_delete = 0; // flag 2
};

// True when `name` has an extension the picture encoders write (JPEG,
// PNG, TIFF, GIF): the only files edited in place.
bool is_writable_picture(const char* name);

// The `accepted` kinds of can_process.
inline constexpr int accept_all = 0;
inline constexpr int accept_photos = 1;
inline constexpr int accept_photos_and_videos = 2;
inline constexpr int accept_media = 3;  // photos, videos and audio files

class item_set {
public:
    std::vector<std::shared_ptr<folder_item>> folders;  // always before the files
    std::vector<std::shared_ptr<file_item>> files;

    // Every folder counts 1 in folders and items (and, with
    // `include_folder_contents`, merges its own summary); every file is
    // added with item_summary::add.
    item_summary summary(bool include_folder_contents) const;

    // The options-menu figures; the property counts consider photos, videos
    // and audio only, the others every file. A property counts as missing
    // only when it has no entry (an empty value is present).
    selection_counts summarise_properties() const;

    // The complete thumbnails of the files in order, without `excluded`,
    // at most 6.
    std::vector<pix::image> thumbnails(const drawable_item* excluded = nullptr) const;

    // The folders, then the files.
    std::vector<std::shared_ptr<drawable_item>> items() const;
    std::vector<std::shared_ptr<drawable_item>> all_items() const { return items(); }

    // Questions about where items are shown. An item's rectangle is its
    // place rounded (animated_rect::rounded); containment includes the
    // right and bottom edges.
    // The first folder, then the first file, whose rectangle holds `p`;
    // null when none does.
    std::shared_ptr<drawable_item> item_at(pix::pointi p) const;
    // The first folder whose rectangle holds `p` (files are not asked).
    std::shared_ptr<folder_item> folder_at(pix::pointi p) const;
    // Of every item but `skipped`, the one whose rectangle's centre (integer
    // midpoints) is nearest to `p`; on equal distances the earlier one
    // (folders first, then list order). Null when no other item exists.
    std::shared_ptr<drawable_item> nearest_item(pix::pointi p, const drawable_item* skipped) const;
    // The first folder, then the first file, named `name` byte for byte;
    // when none is, the first named so ignoring case; null when neither.
    std::shared_ptr<drawable_item> find_by_name(const char* name) const;
    // True when `item` (this very object) is one of the folders or files.
    bool contains(const drawable_item* item) const;

    // The earliest and the latest date of the files (Created, else the
    // listing's creation time); the zero date for a set without files.
    date_t first_date() const;
    date_t last_date() const;

    // Each file's path, followed, when `with_sidecars`, by the sidecar files
    // its Subtitles, Xmp and Thumbnail properties name in its folder, in that
    // order.
    std::vector<file_path> file_paths(bool with_sidecars) const;

    // The list handed to the desktop to copy, move or delete the set: each
    // folder's path, then each file's path followed by its sidecars.
    std::vector<std::string> file_paths_with_sidecars() const;

    // By path: files of the same path (byte for byte; a cloud item's path
    // holds its cloud id) remain once, the first one. Else by name (the
    // same text) and size: the last of them remains, in the place of the
    // first. The order of the remaining files may change.
    void remove_duplicates(bool by_path);

    // Hands the folders and the files with their sidecars to the first
    // installed program that burns blank discs. A failure, with the reason
    // as its text, when the set holds no local files or folders (ENOENT), no
    // such program is installed (ENOENT) or it could not be started
    // (ENOEXEC).
    [[nodiscard]] platform::result<void> burn_to_disc(platform::application_registry_i& programs) const;

    // The checks of commands: success when the command may go ahead, else a
    // failure whose text is the reason shown to the user (EPERM cloud items,
    // EACCES read-only files, ENOTSUP kinds not accepted, EISDIR folders,
    // ENOENT nothing selected).
    // Changing files or their metadata: no cloud listing items, no
    // read-only files, folders only when allowed, not an empty set.
    [[nodiscard]] platform::result<void> can_modify(bool folders_allowed) const;
    // Processing files (`verb` names the action): no cloud listing items,
    // only the `accepted` kinds, folders only when allowed; an empty set
    // passes.
    [[nodiscard]] platform::result<void> can_process(const char* verb, int accepted, bool folders_allowed) const;
    // Editing pictures in place: only JPEG, PNG, TIFF and GIF files that
    // are writable and local, no folders, at least one file.
    [[nodiscard]] platform::result<void> can_modify_images() const;

    // "a.jpg is readonly." / "a.jpg and 2 other items are readonly.";
    // empty for no files.
    static std::string describe(const std::vector<std::shared_ptr<file_item>>& files, const char* state);
};

}  // namespace te
