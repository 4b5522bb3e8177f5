// foundation/crash_file_list.h: files that made the program crash, and the
// files being read right now.
// The crash set is loaded at start from the list file (one path a line);
// readers skip those files. While a file is read, a `scope` guard keeps its
// path in one slot of a fixed array of in-progress slots. A crash handler
// reads those slots from a signal handler (for_each_in_progress_unguarded:
// no lock, no allocation) and appends them to the list file, so that a file
// that crashes the program is not read again at the next start. The run's
// list belongs to its app_context. A mutex guards the crash set; the slots
// are claimed and released with atomics. Any thread.
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace te {

class crash_file_list final : public no_copy {
public:
    // Files read at the same time that the list can hold; a guard made while
    // every slot is taken, or for a path of max_path_bytes or more, marks
    // nothing (that file is then not recorded by a crash).
    static constexpr std::size_t slot_count = 32;
    static constexpr std::size_t max_path_bytes = 4096;

    // Empty crash and in-progress sets.
    crash_file_list() = default;

    // Replaces the crash set by the paths of `list_file`, one a line (a
    // trailing carriage return is dropped, empty lines are skipped). A
    // missing or unreadable file gives the empty set.
    void load(const file_path& list_file);

    // True when `path` (byte for byte) is in the crash set.
    bool contains(const file_path& path) const;

    // The files being read now, each once per guard that holds it.
    std::vector<file_path> in_progress() const;

    // Calls `visit` with the NUL-terminated path of every file being read,
    // taking no lock and allocating nothing, so that a signal handler may
    // call it; a path whose guard ends meanwhile may be seen torn.
    template <class Visit>
    void for_each_in_progress_unguarded(Visit&& visit) const
    {
        for (const slot& s : m_slots) {
            if (s.state.load(std::memory_order_acquire) == slot_ready)
                visit(static_cast<const char*>(s.path));
        }
    }

    // Keeps a file in the in-progress slots of `list` while it lives (several
    // guards may hold the same file). `list` must outlive the guard.
    class scope final : public no_copy {
    public:
        scope(crash_file_list& list, const file_path& path);
        ~scope() override;

    private:
        crash_file_list& m_list;
        int m_slot = -1;  // -1: nothing marked
    };

private:
    static constexpr int slot_free = 0;
    static constexpr int slot_filling = 1;
    static constexpr int slot_ready = 2;

    struct slot {
        std::atomic<int> state{slot_free};
        char path[max_path_bytes] = {};
    };

    mutable std::mutex m_mutex;
    std::unordered_set<file_path> m_crash_files;
    std::array<slot, slot_count> m_slots;
};

}  // namespace te
