// platform/trash.cpp: the freedesktop.org Trash.
#include "platform/trash.h"

#include "platform/file_transfer.h"
#include "platform/path_parts.h"
#include "platform/percent_encoding.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

constexpr int max_trash_number = 10000;

// `path` with every byte except letters, digits and "-._~/" escaped as in
// URLs (%XX), as the Path key of a trash info file holds it ("/a b" ->
// "/a%20b").
std::string escaped_trash_path(std::string_view path)
{
    return percent_encode(path);
}

std::string trash_path_join(const std::string& folder, std::string_view name)
{
    return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

// True when `path` is a folder (not a link to one) owned by this user.
bool is_own_real_folder(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// Makes `path` (mode 0700) unless it is there; 0 when it is then a folder
// of this user, never a link.
int ensure_own_folder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return is_own_real_folder(path) ? 0 : EACCES;
}

// Makes `path` and its missing parents (mode 0700); 0 when it is a folder
// of this user afterwards.
int ensure_own_folder_tree(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        const std::string parent = folder_of(path, "/");
        if (parent != path && parent != "/") {
            if (const int error = ensure_own_folder_tree(parent); error != 0 && error != EACCES)
                return error;  // a parent owned by someone else is fine
        }
    }
    return ensure_own_folder(path);
}

// The trash folder of the volume whose top folder is `top`.
result<std::string> volume_trash(const std::string& top)
{
    const std::string uid = std::to_string(::getuid());
    const std::string shared = trash_path_join(top, ".Trash");
    struct stat info;
    if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0) {
        const std::string own = trash_path_join(shared, uid);
        if (ensure_own_folder(own) == 0)
            return own;
    }
    const std::string own = trash_path_join(top, ".Trash-" + uid);
    if (const int error = ensure_own_folder(own); error != 0)
        return result<std::string>::failure(error, "No trash can be used on the volume of " + top + ": "
                                                       + io_result{error}.text() + ".");
    return own;
}

// The path text a volume trash keeps: `path` relative to `top`.
std::string relative_to(const std::string& path, const std::string& top)
{
    if (top == "/")
        return path.substr(1);
    return path.substr(top.size() + 1);
}

// Writes `text` into the new info file `file`, flushes and closes it.
io_result write_info(write_file_i& file, const std::string& text)
{
    if (auto written = file.write(text.data(), text.size()); !written)
        return written;
    if (auto synced = file.sync(); !synced)
        return synced;
    return file.close();
}

class mounted_trash_volumes final : public trash_volumes_i {
public:
    std::string home_trash() const override
    {
        const char* data = std::getenv("XDG_DATA_HOME");
        if (data && data[0] == '/')
            return trash_path_join(data, "Trash");
        return trash_path_join(trash_path_join(home(), ".local/share"), "Trash");
    }

    std::string other_volume_top(const std::string& path) const override
    {
        struct stat entry;
        if (::lstat(path.c_str(), &entry) != 0)
            return {};
        if (device_of_nearest(home_trash()) == entry.st_dev)
            return {};
        std::string top = folder_of(path, "/");
        while (top != "/") {
            const std::string parent = folder_of(top, "/");
            struct stat above;
            if (::stat(parent.c_str(), &above) != 0 || above.st_dev != entry.st_dev)
                break;
            top = parent;
        }
        return top;
    }

private:
    static std::string home()
    {
        if (const char* home = std::getenv("HOME"); home && home[0] == '/')
            return home;
        const passwd* user = ::getpwuid(::getuid());
        return user && user->pw_dir ? user->pw_dir : "/";
    }

    // The device of `path`, or of its nearest existing parent.
    static dev_t device_of_nearest(std::string path)
    {
        struct stat info;
        while (::stat(path.c_str(), &info) != 0 && path != "/")
            path = folder_of(path, "/");
        return info.st_dev;
    }
};

}  // namespace

const trash_volumes_i& system_trash_volumes()
{
    static const mounted_trash_volumes volumes;
    return volumes;
}

std::string trash_info_text(const std::string& path_text, const std::tm& deleted)
{
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &deleted);
    return "[Trash Info]\nPath=" + escaped_trash_path(path_text) + "\nDeletionDate=" + date + "\n";
}

result<trashed_entry> move_to_trash(const std::string& path, const trash_volumes_i& volumes, write_fs_i& fs)
{
    using failure = result<trashed_entry>;
    const std::string_view leaf = name_of(path);
    struct stat entry;
    if (path.empty() || path[0] != '/' || leaf.empty() || ::lstat(path.c_str(), &entry) != 0)
        return failure::failure(ENOENT, "There is no " + path + " to move to the Trash.");

    const std::string top = volumes.other_volume_top(path);
    std::string trash = volumes.home_trash();
    if (!top.empty()) {
        auto found = volume_trash(top);
        if (!found)
            return failure::failure(found.error().error, found.text());
        trash = *found;
    } else if (const int error = ensure_own_folder_tree(trash); error != 0) {
        return failure::failure(error, "The Trash " + trash + " cannot be used: " + io_result{error}.text() + ".");
    }
    const std::string files = trash_path_join(trash, "files");
    const std::string info = trash_path_join(trash, "info");
    for (const std::string& folder : {files, info})
        if (const int error = ensure_own_folder(folder); error != 0)
            return failure::failure(error, "The Trash " + trash + " cannot be used: " + io_result{error}.text() + ".");

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const std::string text = trash_info_text(top.empty() ? path : relative_to(path, top), local);
    for (int n = 1; n <= max_trash_number; ++n) {
        const std::string name = numbered_name(leaf, n);
        const std::string info_path = trash_path_join(info, name + ".trashinfo");
        std::unique_ptr<write_file_i> file;
        if (auto created = fs.create_new(info_path, 0600, file); created.error == EEXIST)
            continue;
        else if (!created)
            return failure::failure(created.error, "Cannot write " + info_path + ": " + created.text() + ".");
        if (auto written = write_info(*file, text); !written) {
            file.reset();
            (void)fs.unlink(info_path);
            return failure::failure(written.error, "Cannot write " + info_path + ": " + written.text() + ".");
        }
        const std::string files_path = trash_path_join(files, name);
        const io_result moved = fs.rename_no_replace(path, files_path);
        if (moved)
            return trashed_entry{files_path, info_path};
        (void)fs.unlink(info_path);
        if (moved.error == EEXIST)
            continue;  // an entry without its info file holds the name
        return failure::failure(moved.error, "Cannot move " + path + " to the Trash " + trash + ": " + moved.text()
                                                 + ".");
    }
    return failure::failure(EEXIST, "The Trash " + trash + " has no free name left for " + path + ".");
}

}  // namespace platform
