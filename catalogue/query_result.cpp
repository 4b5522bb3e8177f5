#include "catalogue/query_result.h"

#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"

namespace te {

namespace {

// A fresh item with the facts of `shown` that a query reads or refreshes,
// refreshed from `listed` when one is given (the listing's Modified and
// Size over the shown properties, as file_item::assign_listed_file does).
std::shared_ptr<file_item> copy_of(const file_snapshot& shown, const listed_file* listed)
{
    std::shared_ptr<file_item> copy;
    if (listed) {
        copy = std::make_shared<file_item>(*listed);
    } else {
        listed_file record;
        record.path = file_path(shown.folder, shown.name.range().view());
        copy = std::make_shared<file_item>(record);
        copy->origin = shown.origin;
        copy->read_only = shown.read_only;
        copy->cloud_id = shown.cloud_id;
        copy->kind = shown.kind;
        copy->size = shown.size;
        copy->modified = shown.modified;
        copy->created = shown.created;
    }
    copy->properties = shown.properties;
    copy->signature = shown.signature;
    copy->match_kind = shown.match_kind;
    copy->flag = shown.flag;
    copy->duplicates = shown.duplicates;
    // Comes after the snapshot's properties were copied in, since that assignment replaced
    // whatever the constructor had set from the listing.
    if (listed)
        copy->assign_listed_file(*listed);
    return copy;
}

}  // namespace

std::shared_ptr<file_item> query_result::stage_file(const file_snapshot& shown, const listed_file* listed)
{
    std::shared_ptr<file_item> copy = copy_of(shown, listed);
    std::optional<listed_file> refreshed;
    // The record keeps its own copy of the listing, so apply() does not depend on the caller's
    // pointer.
    if (listed)
        refreshed = *listed;
    m_files.emplace(copy.get(), staged_file{copy, shown.item, std::move(refreshed)});
    return copy;
}

void query_result::stage_folder_flag(std::shared_ptr<folder_item> shown, std::int32_t flag)
{
    m_folder_flags.emplace_back(std::move(shown), flag);
}

item_set query_result::apply() &&
{
    for (std::shared_ptr<file_item>& file : items.files) {
        const auto staged = m_files.find(file.get());
        // A file without a record is a new item and stays as it is. A copy that the query dropped
        // from the items is never reached, so its shown item keeps its old facts.
        if (staged == m_files.end())
            continue;
        file_item& shown = *staged->second.shown;
        if (staged->second.listed)
            shown.assign_listed_file(*staged->second.listed);
        shown.match_kind = file->match_kind;
        shown.flag = file->flag;
        shown.duplicates = file->duplicates;
        // The swap comes last because the lines above read the copy through `file`.
        file = staged->second.shown;
    }
    for (auto& [folder, flag] : m_folder_flags)
        folder->flag = flag;
    m_files.clear();
    m_folder_flags.clear();
    return std::move(items);
}

}  // namespace te
