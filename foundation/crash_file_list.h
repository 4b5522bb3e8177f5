// foundation/crash_file_list.h: files that made the program crash, and the
// files being read right now.
// The crash set is loaded at start from the list file (one path a line);
// readers skip those files. While a file is read, a `scope` guard keeps it in
// the in-progress set, which the crash handler appends to the list file, so
// that a file that crashes the program is not read again at the next start.
// The run's list belongs to its app_context. One recursive mutex guards both
// sets; any thread.
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"

#include <mutex>
#include <unordered_set>
#include <vector>

namespace te {

class crash_file_list final : public no_copy {
public:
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

    // Keeps a file in the in-progress set of `list` while it lives (several
    // guards may hold the same file). `list` must outlive the guard.
    class scope final : public no_copy {
    public:
        scope(crash_file_list& list, const file_path& path);
        ~scope() override;

    private:
        crash_file_list& m_list;
        file_path m_path;
    };

private:
    mutable std::recursive_mutex m_mutex;
    std::unordered_set<file_path> m_crash_files;
    std::unordered_multiset<file_path> m_in_progress;
};

}  // namespace te
