// tests/support/folder_names.h: what a folder holds, by name, for tests
// that check which files a run left there.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The names of the entries of `folder`, sorted; throws when it cannot be
// listed.
inline std::vector<std::string> entry_names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test_support
