// platform/temp_names.cpp: marked temporary names and the sweep of a dead
// writer's leftovers.
#include "platform/temp_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace platform {
namespace {

// The start time of process `pid` in clock ticks after boot (field 22 of
// /proc/<pid>/stat); 0 when the process does not exist.
std::uint64_t start_time_of(long pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[1024];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    const std::string_view stat(text, static_cast<std::size_t>(got));
    // The command name in parentheses may hold blanks: count after its end.
    auto at = stat.rfind(')');
    if (at == std::string_view::npos)
        return 0;
    // Starts at the parenthesis that ends field 2. Each of the 20 rounds moves to the blank before
    // the next field, so the last one stops just before field 22.
    for (int field = 2; field < 22; ++field) {
        at = stat.find(' ', at + 1);
        if (at == std::string_view::npos)
            return 0;
    }
    std::uint64_t start = 0;
    const char* first = stat.data() + at + 1;
    (void)std::from_chars(first, stat.data() + stat.size(), start);
    return start;
}

std::uint64_t own_start_time()
{
    // Read once per process and then reused, so every name made in the run carries the same start
    // value; the static's initialisation is safe between threads.
    static const std::uint64_t start = start_time_of(static_cast<long>(::getpid()));
    return start;
}

// Reads a decimal number from the front of `text` up to `end`, which must
// follow it; false when there is none.
bool take_number(std::string_view& text, char end, std::uint64_t& value)
{
    // from_chars on an unsigned type accepts no sign or leading blank and reports overflow as an
    // error, so such text is refused.
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop == text.data() || stop == text.data() + text.size() || *stop != end)
        return false;
    // Drops the number and its end mark, so calls can be chained: "12-34-F" read up to '-' gives
    // 12 and leaves "34-F".
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()) + 1);
    return true;
}

bool is_own_regular_file(int folder_fd, const char* name)
{
    struct stat st;
    // Without AT_SYMLINK_NOFOLLOW a link would be judged by the file it points to. The name is
    // resolved against the open folder, not the current one.
    return ::fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
           && st.st_uid == ::geteuid();
}

struct dir_closer {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::string temp_name(std::uint64_t serial, std::string_view suffix)
{
    char text[96];
    // The longest numbers take 20, 20 and 16 characters, so the text fits the buffer. Process 4321
    // started at 98765 with serial 255 gives "4321-98765-FF" between prefix and suffix.
    std::snprintf(text, sizeof text, "%ld-%llu-%llX", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(own_start_time()), static_cast<unsigned long long>(serial));
    return std::string(temp_name_prefix) + text + std::string(suffix);
}

bool is_stale_temp(std::string_view name)
{
    if (!name.starts_with(temp_name_prefix))
        return false;
    name.remove_prefix(temp_name_prefix.size());
    std::uint64_t pid = 0;
    std::uint64_t start = 0;
    // The upper bound keeps the id positive when it is narrowed to a process id. The serial and
    // suffix are not checked, so names derived by adding to the end still match.
    if (!take_number(name, '-', pid) || !take_number(name, '-', start) || pid == 0 || pid > 0x7FFFFFFF)
        return false;
    // A name with this process's id but another start time comes from an earlier process whose
    // number was reused, so it is stale.
    if (pid == static_cast<std::uint64_t>(::getpid()))
        return start != own_start_time();
    // A process that is gone gives 0, which differs from the recorded start; a reused id gives the
    // newer process's start, which differs too.
    return start_time_of(static_cast<long>(pid)) != start;
}

int sweep_stale_temps(write_fs_i& fs, const std::string& folder)
{
    const std::unique_ptr<DIR, dir_closer> dir(::opendir(folder.c_str()));
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        // The name test comes first, so the file system is asked only about entries that already
        // look stale.
        if (!is_stale_temp(entry->d_name) || !is_own_regular_file(::dirfd(dir.get()), entry->d_name))
            continue;
        // Files that fail to go are not counted, and the sweep carries on with the next entry.
        if (fs.unlink(folder + "/" + entry->d_name))
            ++removed;
    }
    return removed;
}

void sweep_stale_temps_once(write_fs_i& fs, const std::string& folder)
{
    static std::mutex mutex;
    static std::unordered_set<std::string> swept;
    {
        // The lock covers only the set, so a long sweep does not hold up writers to other folders.
        // The folder is marked before its sweep, so a second caller may return while the first is
        // still sweeping. Folders are compared as text: "/a" and "/a/" are each swept once.
        const std::lock_guard hold(mutex);
        if (!swept.insert(folder).second)
            return;
    }
    (void)sweep_stale_temps(fs, folder);
}

}  // namespace platform
