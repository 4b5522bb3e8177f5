// catalogue/file_item.h: one file shown in the item grid: a local file from
// a folder listing, a cloud placeholder (a local file whose content lives
// online) or a cloud listing item (known only from a provider's listing).
// Made only through std::make_shared. See drawable_item.h for which thread
// may write which field.
#pragma once

#include "catalogue/drawable_item.h"
#include "foundation/file_path.h"
#include "foundation/folder_listing.h"
#include "foundation/folder_path.h"
#include "media/image_signature.h"
#include "metadata/property_set.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {
struct file_info;
}

namespace te {

struct cloud_item_info;

// The listing record of the file at `path` from its attributes (negative
// times read as the zero date).
listed_file listing_of(const file_path& path, const platform::file_info& info);

// Origins of a file item.
inline constexpr std::int32_t origin_local = 0;
inline constexpr std::int32_t origin_cloud_placeholder = 1;
inline constexpr std::int32_t origin_cloud_listing = 2;

// Attribute bits that mark a cloud placeholder (offline, virtual, recall on
// open, recall on data access). Linux listings never set them; they are
// kept so that records from other sources keep their meaning.
inline constexpr std::uint32_t cloud_placeholder_attributes = 0x451000;

class file_item final : public std::enable_shared_from_this<file_item>, public drawable_item {
public:
    // A local file (assign_listed_file); draws sort_random.
    explicit file_item(const listed_file& file);

    // A cloud listing item: folder := the account key (assign_cloud_item).
    explicit file_item(const cloud_item_info& info);

    ~file_item() override;

    folder_path folder;          // containing folder; cloud items: the account key
    std::uint64_t size = 0;      // bytes; 0 for cloud listing items
    std::uint64_t modified = 0;  // last-write time, FILETIME
    std::uint64_t created = 0;   // creation time, FILETIME
    std::int32_t origin = origin_local;
    prop::set properties;
    image_signature signature;   // all zero: none
    std::int32_t sort_random = 0;  // key of the shuffle order
    std::int32_t duplicates = 0;   // indexed copies of this file, itself included
    // Set by thumbnail loads on worker threads while the item may be shown.
    std::atomic<bool> thumbnail_loading{false};
    std::atomic<bool> thumbnail_failed{false};
    std::atomic<bool> thumbnail_pending{false};

    // The path: folder and name, or for a cloud listing item the account
    // key and the cloud id.
    file_path path() const;

    // Refreshes the item from a newer listing record: origin (placeholder
    // bits), read_only (bit 0x1; invalid attributes read as read-only),
    // folder, name and kind, the Modified and Size properties, size and
    // times; then touch_group.
    void assign_listed_file(const listed_file& file);

    // Refreshes the item from a cloud listing record: origin 2, its
    // properties, name from FileName, cloud id, both times from Created;
    // size and read_only stay; then touch_group.
    void assign_cloud_item(const cloud_item_info& info);

    // Replaces the properties, takes the kind from the name again, then
    // touch_group.
    void set_properties(const prop::set& replacement);

    // Stores the encoded thumbnail (bytes shared) made from the file as it
    // was at `stamp` (its last-write time); the thumbnail fades in when it
    // is complete and out when it is not (step_animation moves the fade).
    // Raises thumbnail_serial, so that the textures drawn from the old
    // picture are made again (a hovered video's frames show at once).
    void set_thumbnail(const pix::image& picture, std::uint64_t stamp);

    // True when a thumbnail should be made for the item: it is a photo,
    // video or audio file, no load runs on it, none failed or is pending,
    // and its thumbnail is incomplete, was made from another version of the
    // file (stamp other than `modified`), or LastThumbnailLoad is missing or
    // older than `modified`. Reads fields the user-interface thread writes:
    // call there (workers use file_snapshot::needs_thumbnail).
    bool needs_thumbnail() const;

    // True while a load runs on the item, or after one failed or was left
    // pending (the atomic flags). Any thread.
    bool thumbnail_blocked() const;

    // needs_thumbnail without the flags: a photo, video or audio file whose
    // thumbnail is incomplete, stale or without a current
    // LastThumbnailLoad. User-interface thread.
    bool thumbnail_outdated() const;

    // The number of the sidecar properties Subtitles, Xmp and Thumbnail that
    // are present and not empty (0 to 3).
    int sidecar_count() const;

    void display_info(item_info& out) const override;
    using drawable_item::rename;
    [[nodiscard]] platform::result<void> rename(std::string_view new_name, platform::write_fs_i& fs) override;
    std::string base_name() const override;
    void add_to(item_set& set) const override;
    void open(browse_actions_i& actions) override;
    search_t containing_query() const override;
};

// Marks `item` as having its thumbnail loaded while the scope lives
// (thumbnail_loading set, then cleared).
class thumbnail_loading_scope {
public:
    explicit thumbnail_loading_scope(std::shared_ptr<file_item> item) : m_item(std::move(item))
    {
        m_item->thumbnail_loading = true;
    }
    ~thumbnail_loading_scope() { m_item->thumbnail_loading = false; }
    thumbnail_loading_scope(const thumbnail_loading_scope&) = delete;
    thumbnail_loading_scope& operator=(const thumbnail_loading_scope&) = delete;

private:
    std::shared_ptr<file_item> m_item;
};

}  // namespace te
