// platform/file_transfer.cpp: copy and move into a folder without
// replacing anything.
#include "platform/file_transfer.h"

#include "platform/file_system.h"
#include "platform/path_parts.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace platform {

namespace {

// Numbers up to 9999 are tried; reaching this value means that no free name was found.
constexpr int max_number = 10000;
// Bounds the recursion of copy_children: folders down to 256 levels below the copied one are made,
// and a deeper one fails with ELOOP.
constexpr int max_depth = 256;

// Closes an open folder listing; an owner type, so that a function pointer
// with closedir's attributes is never a template argument.
struct close_folder {
    void operator()(DIR* folder) const { ::closedir(folder); }
};
using folder_owner = std::unique_ptr<DIR, close_folder>;

// The folder holding `path`: "/" also for a bare name.
std::string parent_of(const std::string& path)
{
    return folder_of(path, "/");
}

std::string leaf_of(const std::string& path)
{
    return std::string(name_of(path));
}

// What a message calls `path`: its name, or the path itself where it has
// none (the root folder).
std::string subject_of(const std::string& path)
{
    std::string leaf = leaf_of(path);
    return leaf.empty() ? path : leaf;
}

std::string join(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash, so "/" and "a" give "/a", not "//a".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The part of a name that ties a photo to its sidecars.
std::string group_key(const std::string& name)
{
    // The search starts at index 1 so that a leading dot stays in the key: "IMG_1.jpg.xmp" gives
    // "IMG_1" and ".hidden.txt" gives ".hidden". Without a further dot, npos makes the whole name
    // the key. numbered_name splits at the same place, which is what lets one number suit the
    // whole group.
    const std::size_t dot = name.find('.', 1);
    return name.substr(0, dot);
}

bool exists_no_follow(const std::string& path)
{
    struct stat info;
    // lstat makes a dangling link count as a taken name. A failure of any kind reads as free, so
    // the call that later creates the entry has the last word.
    return ::lstat(path.c_str(), &info) == 0;
}

// The real path of `path` without resolving its last element (a link
// stays the link); empty when its folder cannot be resolved.
std::string real_path_of(const std::string& path)
{
    // realpath allocates its result with malloc, hence the free deleter.
    std::unique_ptr<char, decltype(&std::free)> folder(::realpath(parent_of(path).c_str(), nullptr), &std::free);
    if (!folder)
        return {};
    return join(folder.get(), leaf_of(path));
}

bool is_same_or_inside(const std::string& inner, const std::string& outer)
{
    // The character after the prefix must be a slash, so "/a/bc" is not inside "/a/b". The root is
    // a case of its own because its slash is already part of the prefix.
    return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                              (outer == "/" || inner[outer.size()] == '/'));
}

io_result from_errno()
{
    // Must be called straight after the failed call, before anything else can change errno.
    return {errno};
}

// One copy or move job. run resolves the target, picks a number for each group of sources, then
// places the sources one by one; placed paths and failures gather in result, which the caller
// takes afterwards. The write interface is held by reference and must outlive the job.
class transfer {
public:
    transfer(const std::string& target, bool move, write_fs_i& fs) : m_target(target), m_move(move), m_fs(fs) {}

    void run(const std::vector<std::string>& sources)
    {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(m_target.c_str(), nullptr), &std::free);
        struct stat info;
        // Without a usable target each source gets its own failure, so the report still accounts
        // for all of them.
        if (!real || ::stat(real.get(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            for (const std::string& source : sources)
                fail(source, "The destination folder " + m_target + " does not exist.");
            return;
        }
        m_real_target = real.get();
        // All numbers are chosen before anything is placed; otherwise the first file of a group
        // would occupy a name and push its companions to another number.
        number_groups(sources);
        for (const std::string& source : sources)
            place(source);
    }

    transfer_report result;

private:
    void fail(const std::string& path, std::string reason) { result.failures.push_back({path, std::move(reason)}); }

    void fail(const std::string& path, io_result why) { fail(path, subject_of(path) + ": " + why.text()); }

    // The first number free for every member of each group of sources.
    void number_groups(const std::vector<std::string>& sources)
    {
        std::map<std::string, std::vector<std::string>> groups;
        for (const std::string& source : sources)
            groups[group_of(source)].push_back(leaf_of(source));
        for (const auto& [group, names] : groups) {
            int n = 1;
            // A number counts only when every name of the group is free with it. If the target
            // holds only "IMG_1.xmp", the sources "IMG_1.CR2" and "IMG_1.xmp" both start at 2.
            // When nothing fits, n stops at max_number and place finds no number left to try.
            while (n < max_number && !all_free(names, n))
                ++n;
            m_numbers[group] = n;
        }
    }

    std::string group_of(const std::string& source) const
    {
        // The folder is part of the key, so equal names from different source folders form
        // separate groups.
        return parent_of(source) + '\n' + group_key(leaf_of(source));
    }

    bool all_free(const std::vector<std::string>& names, int n) const
    {
        for (const std::string& name : names)
            if (exists_no_follow(join(m_target, numbered_name(name, n))))
                return false;
        return true;
    }

    void place(const std::string& source)
    {
        struct stat info;
        // lstat describes a link itself, so a link to a folder is later handled as a link, not as
        // a folder.
        if (::lstat(source.c_str(), &info) != 0) {
            fail(source, from_errno());
            return;
        }
        const std::string real = real_path_of(source);
        // With target "/a/b/c", the source "/a/b" is refused: its copy would land inside the tree
        // being listed. Both sides are real paths, so a route through a link to the same folder is
        // caught too. An unresolvable source folder ends here as well.
        if (real.empty() || is_same_or_inside(m_real_target, real)) {
            fail(source, subject_of(source) + " is the destination folder or holds it.");
            return;
        }
        // Moving within the same folder must stop here, since the source's own name counts as
        // taken and it would be renamed to a numbered one. A copy goes on and gets that number.
        if (m_move && parent_of(real) == m_real_target) {
            result.placed.push_back(source);
            return;
        }
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode)) {
            fail(source, subject_of(source) + " is not a file or a folder.");
            return;
        }
        const std::string name = leaf_of(source);
        // The group's number is only a starting point. Another source or program may have taken
        // the name since it was chosen, and then EEXIST leads to the next number; any other
        // outcome ends the loop.
        for (int n = m_numbers[group_of(source)]; n < max_number; ++n) {
            const std::string destination = join(m_target, numbered_name(name, n));
            const outcome done = put(source, destination, info);
            if (done.result.error == EEXIST)
                continue;  // the name was taken meanwhile
            if (done.result)
                result.placed.push_back(destination);
            else if (!done.reported)
                fail(source, done.result);
            return;
        }
        fail(source, name + ": no free name is left in the destination folder.");
    }

    // What putting a source gave; `reported` when its failures were
    // reported part by part already.
    struct outcome {
        io_result result;
        bool reported = false;
    };

    // Puts `source` at the free name `destination`; EEXIST when that name
    // was taken meanwhile.
    outcome put(const std::string& source, const std::string& destination, const struct stat& info)
    {
        if (!m_move)
            return copy(source, destination, info);
        const io_result moved = m_fs.rename_no_replace(source, destination);
        // Success and every error but EXDEV go back as they are, including the EEXIST that makes
        // place try another number. Only a move between file systems needs the copying below.
        if (moved.error != EXDEV)
            return {moved};
        if (!S_ISDIR(info.st_mode))
            return {S_ISREG(info.st_mode) ? m_fs.move_no_replace(source, destination) : move_link(source, destination)};
        const outcome copied = copy(source, destination, info);
        if (!copied.result)
            return copied;
        // Reached only when the copy reported no failure, so a partly copied folder keeps its
        // source.
        return {remove_tree(source)};
    }

    outcome copy(const std::string& source, const std::string& destination, const struct stat& info)
    {
        if (!S_ISDIR(info.st_mode))
            return {copy_entry(source, destination, info)};
        // mkdir both claims the name and creates the folder in one step, failing with EEXIST if
        // the name is taken, so no separate check is needed.
        if (::mkdir(destination.c_str(), info.st_mode & 07777) != 0)
            return {from_errno()};
        if (copy_children(source, destination, 0))
            return {};
        // The parts have been reported already, so the flag keeps place from adding another
        // failure. EIO rather than EEXIST also stops it from starting a second copy under the next
        // number.
        return {{EIO}, true};
    }

    // A file or a link (copied as a link).
    io_result copy_entry(const std::string& source, const std::string& destination, const struct stat& info)
    {
        if (S_ISREG(info.st_mode))
            return m_fs.copy(source, destination);
        if (S_ISLNK(info.st_mode))
            return copy_link(source, destination);
        return {EINVAL};
    }

    // Copies what a folder holds into the new folder `destination`; each
    // part that fails is reported and the rest still go. True when all went.
    bool copy_children(const std::string& source, const std::string& destination, int depth)
    {
        folder_owner folder(::opendir(source.c_str()));
        if (!folder) {
            fail(source, from_errno());
            return false;
        }
        bool complete = true;
        while (const dirent* entry = ::readdir(folder.get())) {
            const std::string name = entry->d_name;
            // Following these two entries would recurse into the folder itself or climb out of it.
            if (name == "." || name == "..")
                continue;
            const std::string from = join(source, name);
            const std::string to = join(destination, name);
            struct stat info;
            io_result done;
            if (::lstat(from.c_str(), &info) != 0) {
                done = from_errno();
            } else if (!S_ISDIR(info.st_mode)) {
                done = copy_entry(from, to, info);
            } else if (depth >= max_depth) {
                done = {ELOOP};
            } else if (::mkdir(to.c_str(), info.st_mode & 07777) != 0) {
                done = from_errno();
            } else {
                // The recursive call stands first on purpose: with complete on the left, one
                // earlier failure would short-circuit the && and skip the remaining subfolders.
                complete = copy_children(from, to, depth + 1) && complete;
                // Failures below were reported by the inner call, so the check after this chain is
                // skipped.
                continue;
            }
            if (!done) {
                fail(from, done);
                complete = false;
            }
        }
        return complete;
    }

    static io_result copy_link(const std::string& source, const std::string& destination)
    {
        char target[PATH_MAX];
        // readlink writes no terminator, so one byte of the buffer is kept for it.
        const ssize_t length = ::readlink(source.c_str(), target, sizeof target - 1);
        if (length < 0)
            return from_errno();
        target[length] = '\0';
        // The link text is copied unchanged, so a relative link is then read from its new folder.
        // symlink fails with EEXIST on a taken name and replaces nothing.
        if (::symlink(target, destination.c_str()) != 0)
            return from_errno();
        return {};
    }

    io_result move_link(const std::string& source, const std::string& destination)
    {
        const io_result copied = copy_link(source, destination);
        // The source link goes only once the new one exists.
        return copied ? m_fs.unlink(source) : copied;
    }

    // Removes a folder that was copied whole (links are removed, never
    // followed).
    io_result remove_tree(const std::string& path)
    {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0)
            return from_errno();
        if (!S_ISDIR(info.st_mode))
            return m_fs.unlink(path);
        {
            // The inner block closes the listing before rmdir. During the recursion each level
            // keeps one listing open.
            folder_owner folder(::opendir(path.c_str()));
            if (!folder)
                return from_errno();
            while (const dirent* entry = ::readdir(folder.get())) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                // Stops at the first failure, leaving the rest of the source in place.
                if (const io_result removed = remove_tree(join(path, name)); !removed)
                    return removed;
            }
        }
        return ::rmdir(path.c_str()) == 0 ? io_result{} : from_errno();
    }

    std::string m_target;
    std::string m_real_target;
    bool m_move;
    write_fs_i& m_fs;
    std::map<std::string, int> m_numbers;
};

std::string lower_ascii(std::string text)
{
    // Only A to Z change; bytes of accented UTF-8 letters stay as they are, so those match only in
    // the same case.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The names (lower case) a sidecar of the file `name` may have.
std::vector<std::string> sidecar_names(const std::string& name)
{
    // Here the last dot counts, unlike in group_key: "IMG_1.jpg" yields "img_1.xmp", "img_1.thm",
    // "img_1.srt" and "img_1.jpg.xmp". A name whose only dot leads it is all stem.
    const std::size_t dot = name.rfind('.');
    const std::string stem = lower_ascii(name.substr(0, dot == std::string::npos || dot == 0 ? name.size() : dot));
    return {stem + ".xmp", stem + ".thm", stem + ".srt", lower_ascii(name) + ".xmp"};
}

// The regular files of `folder`, by name.
std::vector<std::string> regular_files_in(const std::string& folder)
{
    std::vector<std::string> names;
    const folder_owner listing(::opendir(folder.c_str()));
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing.get())) {
        struct stat info;
        const std::string name = entry->d_name;
        // lstat leaves out links, even those that lead to regular files.
        if (::lstat(join(folder, name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    return names;
}

}  // namespace

std::vector<std::string> with_sidecars(const std::vector<std::string>& files)
{
    // Starts with all the inputs, so a sidecar the caller named is not added again, whether it
    // comes earlier or later in the list.
    std::set<std::string> offered(files.begin(), files.end());
    std::map<std::string, std::vector<std::string>> listings;  // folder -> its regular files
    std::vector<std::string> out;
    for (const std::string& file : files) {
        out.push_back(file);
        const std::string folder = parent_of(file);
        // Each folder is listed once, however many of the files lie in it.
        auto listed = listings.find(folder);
        if (listed == listings.end())
            listed = listings.emplace(folder, regular_files_in(folder)).first;
        const std::vector<std::string> wanted = sidecar_names(leaf_of(file));
        for (const std::string& name : listed->second) {
            const std::string path = join(folder, name);
            if (offered.count(path) || std::find(wanted.begin(), wanted.end(), lower_ascii(name)) == wanted.end())
                continue;
            // Without this, "IMG_1.CR2" and "IMG_1.jpg" would both bring in the same "IMG_1.xmp".
            offered.insert(path);
            out.push_back(path);
        }
    }
    return out;
}

std::string numbered_name(std::string_view name, int n)
{
    if (n <= 1)
        return std::string(name);
    // "IMG_1.jpg.xmp" with 2 becomes "IMG_1 (2).jpg.xmp", and ".profile" becomes ".profile (2)",
    // because the search skips the first character.
    const std::size_t dot = name.find('.', 1);
    const std::string number = " (" + std::to_string(n) + ")";
    if (dot == std::string_view::npos)
        return std::string(name) + number;
    return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

transfer_report transfer_into(const std::vector<std::string>& sources, const std::string& target, bool move,
                              write_fs_i& fs)
{
    transfer job(target, move, fs);
    job.run(sources);
    // A member of a local object is not moved implicitly on return, so the move is spelled out to
    // avoid copying the report.
    return std::move(job.result);
}

}  // namespace platform
