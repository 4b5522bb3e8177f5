// shell/stored_thumbnails.h: the thumbnails the database holds for the
// files the grid asks for, given to them before any is made again from its
// file. A start on an indexed folder, or a return to one, then shows its
// thumbnails as soon as the grid is drawn; only the files whose stored
// thumbnail is missing or outdated (a thumbnail is stored under the file's
// name, last-write time and size) are read and decoded, as is a photo whose
// stored camera thumbnail is seen on its side (landscape beside a photo
// seen portrait, or the other way round), as earlier versions stored some.
#pragma once

#include "catalogue/item_snapshot.h"

#include <vector>

namespace te {

class async_strategy;
class database;

// Database thread. Reads the stored thumbnail of each of `files`; posts
// one user-interface task that gives the found ones to their items
// (stamped with the file's last-write time; an item that got an up-to-date
// thumbnail meanwhile keeps it) and touches their groups. Returns the files
// without a stored thumbnail, and the local photos whose stored thumbnail
// came from the file's own and is seen on its side, in their order. Reads
// only the snapshots, never the items.
std::vector<file_snapshot> give_stored_thumbnails(database& db, async_strategy& async,
                                                  std::vector<file_snapshot> files);

}  // namespace te
