// catalogue/query_result.h: what a query found, on its way from the worker
// that ran the query to the user-interface thread that shows it.
//
// A query reuses the shown items it finds again (they keep their thumbnails
// and textures), but shown items are written only on the user-interface
// thread (see drawable_item.h). So, on the worker, which reads only the
// snapshots of the shown items taken before the query was posted:
//  1. a shown file found again is replaced in `items` by a staged copy, a
//     fresh file_item with the facts of its snapshot; the query refreshes,
//     folds, counts and flags the copy as it would a new item;
//  2. a shown folder found again stands in `items` itself, untouched; its
//     new flag waits beside it.
// apply(), on the user-interface thread, hands each surviving copy's new
// facts (listing, match kind, flag, duplicates) to its shown item, puts
// the shown item back in the copy's place and sets the folders' flags.
#pragma once

#include "catalogue/item_set.h"
#include "catalogue/item_snapshot.h"
#include "foundation/folder_listing.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace te {

class query_result {
public:
    // The items found; staged copies stand for reused shown files until
    // apply().
    item_set items;

    // A staged copy of the shown file of `shown` (its path, origin, kind,
    // properties, signature, size and times), refreshed from `listed` when
    // one is given (as file_item::assign_listed_file does); the copy is
    // recorded and returned for the query to work on. Reads the snapshot
    // only.
    std::shared_ptr<file_item> stage_file(const file_snapshot& shown, const listed_file* listed);

    // Records `flag` for the shown folder `shown`, which apply() sets.
    void stage_folder_flag(std::shared_ptr<folder_item> shown, std::int32_t flag);

    // User-interface thread. Each reused shown file whose copy is still in
    // `items` takes the copy's listing (when one was staged), match kind,
    // flag and duplicates and takes the copy's place; each staged folder
    // flag is set. Returns the items; the result is left empty.
    item_set apply() &&;

private:
    struct staged_file {
        std::shared_ptr<file_item> copy;  // keeps the copy alive, so its address stays unique
        std::shared_ptr<file_item> shown;
        std::optional<listed_file> listed;
    };
    std::unordered_map<const file_item*, staged_file> m_files;  // by copy
    std::vector<std::pair<std::shared_ptr<folder_item>, std::int32_t>> m_folder_flags;
};

}  // namespace te
