// foundation/crash_file_list.cpp: the crash set and the in-progress set.
#include "foundation/crash_file_list.h"

#include <fstream>
#include <string>

namespace te {

void crash_file_list::load(const file_path& list_file)
{
    std::unordered_set<file_path> loaded;
    std::ifstream in(list_file.str(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            loaded.insert(file_path(line));
    }
    const std::lock_guard lock(m_mutex);
    m_crash_files.swap(loaded);
}

bool crash_file_list::contains(const file_path& path) const
{
    const std::lock_guard lock(m_mutex);
    return m_crash_files.count(path) != 0;
}

std::vector<file_path> crash_file_list::in_progress() const
{
    const std::lock_guard lock(m_mutex);
    return {m_in_progress.begin(), m_in_progress.end()};
}

crash_file_list::scope::scope(crash_file_list& list, const file_path& path) : m_list(list), m_path(path)
{
    const std::lock_guard lock(m_list.m_mutex);
    m_list.m_in_progress.insert(m_path);
}

crash_file_list::scope::~scope()
{
    const std::lock_guard lock(m_list.m_mutex);
    m_list.m_in_progress.erase(m_list.m_in_progress.find(m_path));
}

}  // namespace te
