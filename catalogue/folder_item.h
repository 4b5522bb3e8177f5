// catalogue/folder_item.h: one folder shown in the item grid; a folder that
// is the root of a mounted volume plays the part of a drive and shows its
// volume label. Made only through std::make_shared. See drawable_item.h for
// which thread may write which field.
#pragma once

#include "catalogue/drawable_item.h"
#include "catalogue/item_summary.h"
#include "foundation/folder_listing.h"
#include "foundation/folder_path.h"

#include <memory>

namespace te {

class folder_item final : public std::enable_shared_from_this<folder_item>, public drawable_item {
public:
    // From a listing record: name := the last part of the folder ("/" for
    // the root); read_only := attribute bit 0x1; a mount point gets its
    // volume label (empty when it has none).
    explicit folder_item(const listed_folder& listed);

    ~folder_item() override;

    folder_path folder;       // the folder itself
    item_summary summary;     // of its content, filled by the item index
    bool summary_known = false;  // summary has been filled
    str::cached volume_label; // empty unless the folder is a labelled mount point
    bool is_volume_root = false;  // the folder is the root of a mounted volume

    void display_info(item_info& out) const override;
    using drawable_item::rename;
    [[nodiscard]] platform::result<void> rename(std::string_view new_name, platform::write_fs_i& fs) override;
    std::string base_name() const override;
    void add_to(item_set& set) const override;
    void open(browse_actions_i& actions) override;
    search_t containing_query() const override;
};

}  // namespace te
