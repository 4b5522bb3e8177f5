// catalogue/item_flag_map.h: the stored flag of each flagged path, as the
// database reads it for a query: path text (a file's file_path::str(), a
// folder's own text, or a cloud file's account key and id) -> flag state
// (0 none, 1 for action, 2 for delete). Paths compare byte for byte, as
// file identity does. A plain value.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace te {

using item_flag_map = std::unordered_map<std::string, std::int32_t>;

}  // namespace te
