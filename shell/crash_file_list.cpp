// shell/crash_file_list.cpp: the crash set and the in-progress set.
#include "shell/crash_file_list.h"

#include <fstream>
#include <string>

// Guards two collections of paths with one mutex: listed files, replaced whole from a text file,
// and files in progress, which a scope object enters on construction and takes out on destruction.
crash_file_list& crash_file_list::instance()
{
    static crash_file_list list;
    return list;
}

void crash_file_list::load(const te::file_path& list_file)
{
    // Filled before locking, so lookups don't wait for the disk; a file that cannot be opened
    // gives an empty set, which still replaces the old one.
    std::unordered_set<te::file_path> loaded;
    std::ifstream in(list_file.str(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            loaded.insert(te::file_path(line));
    }
    const std::lock_guard lock(m_mutex);
    m_crash_files.swap(loaded);
}

bool crash_file_list::contains(const te::file_path& path) const
{
    const std::lock_guard lock(m_mutex);
    return m_crash_files.count(path) != 0;
}

std::vector<te::file_path> crash_file_list::in_progress() const
{
    const std::lock_guard lock(m_mutex);
    return {m_in_progress.begin(), m_in_progress.end()};
}

crash_file_list::scope::scope(const te::file_path& path) : m_path(path)
{
    crash_file_list& list = instance();
    const std::lock_guard lock(list.m_mutex);
    list.m_in_progress.insert(m_path);
}

crash_file_list::scope::~scope()
{
    crash_file_list& list = instance();
    const std::lock_guard lock(list.m_mutex);
    // By iterator, so one entry goes; erasing by path would drop every equal one.
    list.m_in_progress.erase(list.m_in_progress.find(m_path));
}
