// foundation/crash_file_list.cpp: the crash set and the in-progress slots.
#include "foundation/crash_file_list.h"

#include <cstring>
#include <fstream>
#include <string>

namespace te {

// Keeps the crash set under a mutex and, apart from it, the files being read in atomic slots. load
// fills a local set and swaps it in, so the lock is not held during file reading. A scope takes a
// slot from free through filling to ready and its destructor frees it; in_progress sees just the
// ready ones.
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
    std::vector<file_path> files;
    for_each_in_progress_unguarded([&](const char* path) { files.emplace_back(std::string(path)); });
    return files;
}

crash_file_list::scope::scope(crash_file_list& list, const file_path& path) : m_list(list)
{
    const std::string text = path.str();
    // The terminating NUL needs a byte too, so 4095 bytes is the longest path that fits.
    if (text.size() >= max_path_bytes)
        return;
    for (std::size_t i = 0; i < slot_count; ++i) {
        slot& s = m_list.m_slots[i];
        int expected = slot_free;
        // The exchange lets one guard win the slot, and the filling state hides the path while it
        // is being copied.
        if (!s.state.compare_exchange_strong(expected, slot_filling, std::memory_order_acquire))
            continue;
        std::memcpy(s.path, text.c_str(), text.size() + 1);
        // Pairs with the acquire load in the visitor, so whoever sees ready also sees the whole
        // path.
        s.state.store(slot_ready, std::memory_order_release);
        m_slot = static_cast<int>(i);
        return;
    }
}

crash_file_list::scope::~scope()
{
    if (m_slot >= 0)
        m_list.m_slots[static_cast<std::size_t>(m_slot)].state.store(slot_free, std::memory_order_release);
}

}  // namespace te
