// catalogue/index_folders.h: the folders the indexer walks and the ones it
// leaves out, and the test whether a folder lies in a left-out one. Plain
// values; any thread.
#pragma once

#include "foundation/folder_path.h"

#include <cstdint>
#include <set>
#include <unordered_set>
#include <utility>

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

// True when `folder` lies in one of the included folders of `folders` and
// in none of its excluded ones.
[[nodiscard]] bool is_indexed(const index_folders& folders, folder_path folder);

// The folders a walk has entered, by (device, inode), so that it enters
// each folder once however many links lead to it.
class entered_folders {
public:
    // True the first time `folder` is met, and for a folder that cannot be
    // examined; false when it was entered before, by any path.
    [[nodiscard]] bool enter(folder_path folder);

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_entered;
};

}  // namespace te
