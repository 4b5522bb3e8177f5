// catalogue/selection_traits.cpp: a selection counted in one walk.
#include "catalogue/selection_traits.h"

#include "catalogue/file_item.h"
#include "catalogue/item_set.h"

namespace te {

selection_traits traits_of(const item_set& selected)
{
    selection_traits out;
    out.folders = static_cast<int>(selected.folders.size());
    out.files = static_cast<int>(selected.files.size());
    for (const auto& file : selected.files) {
        // Each true test adds 1 and the tests are independent, so one file can raise several
        // counts: a read-only photo from a cloud listing adds 1 to photos, media, cloud and
        // read_only alike.
        out.photos += file->kind == file_kind::photo;
        out.media += file->kind == file_kind::photo || file->kind == file_kind::video || file->kind == file_kind::audio;
        out.cloud += file->origin == origin_cloud_listing;
        out.read_only += file->read_only;
        out.unwritable_pictures += !is_writable_picture(file->name);
    }
    return out;
}

}  // namespace te
