/*
 * Tells whether a folder is the root of a mounted file system and finds the label of the volume
 * mounted there. volume_label ties the parts together: it checks the folder, looks up its device
 * in the parsed mount table, then searches the label links for one that leads to the same device.
 * Folder and devices are compared as resolved paths, since either may be reached through links.
 * Nothing is cached, so each call sees the mounts of that moment.
 */
#include "platform/volumes.h"

#include "platform/percent_encoding.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace platform {

namespace {

bool is_octal(char c)
{
    return c >= '0' && c <= '7';
}

// "\040" -> ' ' (mountinfo's escapes of blanks, tabs, newlines, '\').
std::string decode_octal(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Three octal digits must follow, else the backslash is kept as text. "\040" gives 0 * 64
        // + 4 * 8 + 0 = 32, a blank.
        if (text[i] == '\\' && i + 3 < text.size() && is_octal(text[i + 1]) && is_octal(text[i + 2]) && is_octal(text[i + 3])) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += text[i];
    }
    return out;
}

// "\x20" -> ' ' (the escapes of udev's by-label names).
std::string decode_hex(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const int high = hex_digit_value(text[i + 2]);
            const int low = hex_digit_value(text[i + 3]);
            // A backslash without two valid hex digits stays as it is; "\x20" gives 2 * 16 + 0 =
            // 32.
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The fields are views into `line` and last only as long as its text. Runs of blanks give no empty
// fields.
std::vector<std::string_view> split_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::string real_path(const std::string& path)
{
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free.
    std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), &free);
    return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

std::string read_system_text(const char* path)
{
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "re"), &std::fclose);
    if (!file)
        return text;
    char buffer[4096];
    // Read until nothing more comes, because files in /proc usually report a size of 0.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        text.append(buffer, n);
    return text;
}

std::vector<mount_entry> parse_mountinfo(std::string_view text)
{
    std::vector<mount_entry> mounts;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::vector<std::string_view> fields = split_fields(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        std::size_t separator = 0;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        // The number of fields before "-" varies, so the source is counted from there. In "25 1
        // 8:2 / /home rw shared:1 - ext4 /dev/sda2 rw" the separator is field 7, the mount point
        // field 4 and the source field 9. A line without "-" fails the last test.
        if (fields.size() < 5 || separator < 5 || separator + 2 >= fields.size())
            continue;
        mounts.push_back({decode_octal(fields[4]), decode_octal(fields[separator + 2])});
    }
    return mounts;
}

bool is_mount_point(const std::string& folder)
{
    struct stat self {};
    struct stat parent {};
    if (folder.empty() || stat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode))
        return false;
    if (stat((folder + "/..").c_str(), &parent) != 0)
        return false;
    // A device other than the parent's marks a mount boundary. "/" is its own parent, so there the
    // equal inode decides.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

std::string volume_label(const std::string& folder)
{
    if (!is_mount_point(folder))
        return {};
    const std::string wanted = real_path(folder);
    std::string device;
    for (const mount_entry& mount : parse_mountinfo(read_system_text("/proc/self/mountinfo")))
        if (mount.mount_point == wanted)
            device = real_path(mount.source);  // the last mount on a folder is the visible one
    if (device.empty())
        return {};
    std::unique_ptr<DIR, int (*)(DIR*)> labels(opendir("/dev/disk/by-label"), &closedir);
    if (!labels)
        return {};
    while (const dirent* entry = readdir(labels.get())) {
        // Passes over "." and "..", which are no labels.
        if (entry->d_name[0] == '.')
            continue;
        if (real_path(std::string("/dev/disk/by-label/") + entry->d_name) == device)
            return decode_hex(entry->d_name);
    }
    return {};
}

}  // namespace platform
