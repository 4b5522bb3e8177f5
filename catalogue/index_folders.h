// catalogue/index_folders.h: the folders the indexer walks and the ones it
// leaves out, and the test whether a folder lies in a left-out one. Plain
// values; any thread.
#pragma once

#include "foundation/folder_path.h"

#include <unordered_set>

namespace te {

struct index_folders {
    std::unordered_set<folder_path> included;
    std::unordered_set<folder_path> excluded;
};

// True when `inner` is `outer` or lies below it, by whole path elements,
// byte for byte (/photos contains /photos/2019, not /photos2).
[[nodiscard]] bool folder_contains(folder_path outer, folder_path inner);

// True when `folder` is one of `excluded` or lies below one of them. The
// test is on whole path elements, byte for byte: excluding /photos/private
// hides /photos/private/2019 but not /photos/private2.
[[nodiscard]] bool is_excluded(const std::unordered_set<folder_path>& excluded, folder_path folder);

}  // namespace te
