/*
 * Builds a grid item from a listing record, describes it for display, renames it on disk and turns
 * it into searches. The constructor sets the volume flag, label and name; display_info combines
 * these with the summary, which is filled from outside. A rename goes through check_new_name and
 * move_together, and folder and name change only after the move has succeeded, so the item keeps
 * matching the folder on disk.
 */
#include "catalogue/folder_item.h"

#include "catalogue/browse_actions.h"
#include "catalogue/file_moves.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "platform/volumes.h"

#include <cerrno>
#include <string>

namespace te {

namespace {

// The folder's last part, or the whole text for the root.
str::cached last_part(folder_path folder)
{
    const std::string_view text = folder.text().range().view();
    // "/photos/2019" gives "2019"; a text of one character, such as "/", has no last part to cut
    // out and is returned whole.
    if (text.find('/') == std::string_view::npos || text.size() == 1)
        return folder.text();
    return str::string_pool::instance().intern(str::text_range(platform::name_of(text)));
}

search_t folder_query(folder_path folder)
{
    search_t query;
    query.selectors.push_back(item_selector{folder});
    return query;
}

}  // namespace

folder_item::folder_item(const listed_folder& listed) : drawable_item(/*folder=*/true)
{
    folder = listed.folder;
    is_volume_root = platform::is_mount_point(folder.str());
    if (is_volume_root)
        volume_label = str::cache_trimmed(platform::volume_label(folder.str()).c_str());
    read_only = (listed.attributes & platform::attribute_read_only) != 0;
    name = last_part(folder);
}

folder_item::~folder_item() = default;

void folder_item::display_info(item_info& out) const
{
    out.icon = is_volume_root ? item_icon::volume : item_icon::folder;
    out.is_folder = 1;
    out.flag = flag;
    out.title = name;
    // A volume's folder is mostly named after its label; show the label only
    // when it says something the name does not.
    if (!volume_label.empty() && volume_label != name) {
        std::string title = std::string(name.c_str()) + " " + volume_label.c_str();
        if (title.size() > 500)
            title.resize(500);
        out.title = str::string_pool::instance().intern(str::text_range(title));
    }
    // A summary without items leaves out.count and out.size as the caller passed them.
    if (summary.items > 0) {
        out.count = summary.items;
        out.size = summary.total_bytes;
    }
}

platform::result<void> folder_item::rename(std::string_view new_name, platform::write_fs_i& fs)
{
    if (platform::result<void> valid = check_new_name(new_name); !valid)
        return valid;
    const folder_path renamed = folder.parent().combine(new_name);
    // An empty path must not reach the move, so the joined result is tested on its own although
    // the name has passed.
    if (renamed.is_empty())
        return platform::result<void>::failure(EINVAL, "The name \"" + std::string(new_name) + "\" is not valid.");
    // The same name succeeds without a disk call; the move would otherwise find the folder itself
    // in the place of its target.
    if (renamed == folder)
        return platform::result<void>::success();
    if (platform::result<void> moved = move_together({{folder.str(), renamed.str()}}, fs); !moved)
        return moved;
    folder = renamed;
    name = last_part(renamed);
    return platform::result<void>::success();
}

std::string folder_item::base_name() const
{
    return name.c_str();
}

void folder_item::add_to(item_set& set) const
{
    // shared_from_this needs an item already held by a shared_ptr. The cast drops the const that
    // this method puts on the item.
    set.folders.push_back(std::const_pointer_cast<folder_item>(shared_from_this()));
}

void folder_item::open(browse_actions_i& actions)
{
    actions.navigate(folder_query(folder));
}

search_t folder_item::containing_query() const
{
    return folder_query(folder.parent());
}

}  // namespace te
