/*
 * Walks the folders with a queue instead of recursion, so a deep tree costs queue memory and not
 * stack. One loop takes a folder from the front, checks its identity against those already seen,
 * lists it and passes its files to the callbacks.
 */
#include "commands/folder_walk.h"

#include <deque>
#include <set>
#include <utility>

namespace te {

void walk_files(const std::vector<std::string>& folders, const std::function<void(const std::string&)>& entering,
                const std::function<void(const std::string&, const platform::file_info&)>& file,
                const std::function<bool()>& stop)
{
    std::deque<std::string> queue(folders.begin(), folders.end());
    std::set<std::pair<std::uint64_t, std::uint64_t>> visited;
    while (!queue.empty() && !(stop && stop())) {
        const std::string folder = std::move(queue.front());
        queue.pop_front();
        const auto self = platform::file_attributes_ex(folder);
        // Skips a folder whose attributes cannot be had, and one already walked, for instance when
        // given twice, without calling entering.
        if (!self || !visited.insert({self->device, self->inode}).second)
            continue;
        entering(folder);
        // Held back until the listing ends, so no file callback runs while the reader is still
        // stepping.
        std::vector<std::pair<std::string, platform::file_info>> files;
        platform::folder_reader reader(folder);
        while (const auto entry = reader.next()) {
            const auto& [name, info] = *entry;
            if (info.attributes == platform::invalid_file_attributes || (info.attributes & platform::attribute_hidden))
                continue;
            // The root brings its own slash: "/" gives "/a", "/media" gives "/media/a".
            std::string path = folder == "/" ? "/" + name : folder + "/" + name;
            if (info.attributes & platform::attribute_directory)
                queue.push_back(std::move(path));
            else
                files.emplace_back(std::move(path), info);
        }
        for (const auto& [path, facts] : files)
            file(path, facts);
    }
}

}  // namespace te
