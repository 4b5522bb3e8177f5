// catalogue/drawable_item.h: the base of everything the item grid shows (a
// file or a folder), the caption record the view draws from, and the
// opacity fade that items animate.
//
// Items are shared (std::shared_ptr) between the threads that list, query
// and index them and the user-interface thread that groups and draws them.
// Threading rule, since items have no lock:
//  1. Until an item is handed to the user-interface thread, the thread that
//     made it may write any field.
//  2. Afterwards the fields the view draws (name, kind, properties, sizes,
//     times, thumbnail, flag, selection, fades) are written only on the
//     user-interface thread; a worker computes the new value and posts the
//     assignment to the UI queue.
//  3. The few fields that workers change while an item is shown are atomics
//     (the thumbnail-load flags of te::file_item).
// The group link is weak, so a dropped group never keeps items alive.
#pragma once

#include "catalogue/animated_rect.h"
#include "metadata/file_type.h"
#include "foundation/date.h"
#include "foundation/string_pool.h"
#include "metadata/image.h"
#include "platform/result.h"
#include "platform/write_fs.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace render {
class texture;  // made and drawn by the canvas; items only hold references
}

namespace te {

class browse_actions_i;
class item_break;
class item_set;
struct search_t;

// Icon numbers of the icon strip used by items and groups.
namespace item_icon {
inline constexpr int audio = 1;
inline constexpr int photo = 6;
inline constexpr int volume = 15;
inline constexpr int file = 16;
inline constexpr int folder = 21;
inline constexpr int display_toggle = 25;
inline constexpr int photos_group = 44;
inline constexpr int video = 74;
}  // namespace item_icon

// The caption record of one item, filled by drawable_item::display_info.
// Note 1: a cloud listing item knows only its account's key (its folder);
// the account's name is the run's account table's to give
// (cloud_account_table::find in web/cloud_account.h), not the item's.
struct item_info {
    const char* title = "";      // first caption line (interned or the item's name)
    const char* location = "";   // folder text; empty for a cloud listing item (note 1)
    char details[128] = {};      // technical line: dimensions, duration, codecs
    std::int32_t icon = 0;       // see item_icon
    std::int32_t flag = 0;
    std::int32_t rating = 0;
    std::int32_t duplicates = 0;
    std::int32_t sidecars = 0;
    std::int32_t disk = 0;       // low half disc number, high half count
    std::int32_t track = 0;      // same form
    std::int32_t duration = 0;   // seconds
    std::int32_t count = 0;      // folders: items inside
    std::uint64_t size = 0;      // bytes: the file, or the folder's total
    date_t created;              // the Created property
    std::uint64_t modified = 0;  // last-write time, FILETIME
    std::int32_t origin = 0;
    std::int32_t is_folder = 0;
};

// Opacity 0-255 moving towards a target; periods differ per item so that
// items do not fade in lock-step.
struct item_fade {
    std::int32_t current = 255;
    std::int32_t target = 255;
    std::int32_t period = 349;  // 349 to 382

    // Moves `current` one animation tick towards `target`; true when it
    // changed.
    bool step();

    // Jumps `current` to `target` (what is shown while nothing animates).
    void finish() { current = target; }
};

// A pseudo-random number from 0 to 32767, from a generator of the calling
// thread seeded once per thread; for fade periods and the shuffle order.
std::int32_t item_random();

// The pace of a fade for a random number `r` (0..32767):
// 349 + mul_div(r, 33, 32768), so 349 to 382.
std::int32_t fade_period_of(std::int32_t r);

class drawable_item {
public:
    virtual ~drawable_item();
    drawable_item(const drawable_item&) = delete;
    drawable_item& operator=(const drawable_item&) = delete;

    // Fills the caption record `out` (given in its initial state).
    virtual void display_info(item_info& out) const = 0;

    // Renames the item on disk to `new_name` (a file: the name before its
    // extension; a folder: its whole name) through `fs`, and then in memory.
    // A failure, with the item unchanged and the reason as its text, when
    // the name is not valid, a file or folder of that name exists, or a move
    // fails. Runs the file moves on the calling thread; call where the item
    // is not drawn meanwhile (see the threading rule).
    [[nodiscard]] virtual platform::result<void> rename(std::string_view new_name, platform::write_fs_i& fs) = 0;

    // The same on the real file system.
    [[nodiscard]] platform::result<void> rename(std::string_view new_name)
    {
        return rename(new_name, platform::system_write_fs());
    }

    // The text offered when the user renames the item: a file's name
    // without its extension, a folder's name.
    virtual std::string base_name() const = 0;

    // Appends the item itself to the set's folders or files. Throws
    // std::bad_weak_ptr for an item not owned by a std::shared_ptr.
    virtual void add_to(item_set& set) const = 0;

    // Opens the item: a folder is navigated to; a photo, video or audio file
    // is shown in the program's own viewer (browse_actions_i::show_media);
    // any other file is handed to the desktop.
    virtual void open(browse_actions_i& actions) = 0;

    // The search that lists the folder holding the item.
    virtual search_t containing_query() const = 0;

    // One animation tick: the place glides (animated_rect::step), then the
    // fade and the thumbnail fade step. With `animate` off (the run's
    // animation switch, app_context::animate) both fades jump to their
    // targets instead, so a new item or thumbnail shows at once. True when
    // any of them changed.
    bool step_animation(bool animate);

    // The group's display mode (display_details: one detail row per item,
    // else thumbnails); 0 when the group no longer exists.
    std::int32_t group_layout() const;
    // Whether the group shows a picture in its header (a music album);
    // false when the group no longer exists.
    bool group_has_picture_header() const;
    // The group's second display flag (the group of other files); false
    // when the group no longer exists.
    bool group_flag() const;

    // Asks the group that shows the item, if it is still alive, to lay
    // itself out again. Any thread.
    void touch_group() const;

    str::cached name;        // file name with extension, folder's last part, or "/"
    str::cached cloud_id;    // cloud listing items: the provider's id
    file_kind kind = file_kind::other;  // folders keep other
    std::weak_ptr<item_break> group;    // written by the browsing state
    bool selected = false;
    bool view_pending = false;           // owned by the items view
    std::int32_t match_kind = 1;         // search matcher result
    item_fade fade;                      // starts hidden, aimed at shown
    item_fade thumbnail_fade;            // aimed by the thumbnail's arrival
    animated_rect place;                 // where the view shows it (view pixels)
    std::uint64_t thumbnail_stamp = 0;   // last-write time the thumbnail was made from
    pix::image thumbnail;
    std::uint32_t thumbnail_serial = 0;  // raised by each new thumbnail: a texture made before is stale
    std::array<std::shared_ptr<render::texture>, 2> textures;
    bool is_folder = false;
    bool read_only = true;               // cloud listing items never get attributes
    std::int32_t flag = 0;               // 0 none, 1 for action, 2 for delete

protected:
    explicit drawable_item(bool folder);
};

}  // namespace te
