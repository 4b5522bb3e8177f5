// platform/shell_services.cpp: QDesktopServices for opening, the
// FileManager1 D-Bus interface for showing a file in its folder.
#include "platform/shell_services.h"

#include "platform/path_parts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform {
namespace {

constexpr int file_manager_timeout_ms = 3000;

// Names that the desktop would run rather than show: launchers, programs of
// other systems that an installed runner would start, and scripts.
constexpr std::string_view refused_extensions[] = {
    ".desktop", ".exe", ".com", ".bat", ".cmd", ".msi", ".scr", ".jar", ".appimage", ".run",
    ".sh", ".bash", ".zsh", ".csh", ".py", ".pl", ".rb", ".php", ".js", ".vbs", ".ps1",
};

char lower_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` equals `lower` (lower-case ASCII) without regard to ASCII case.
bool equals_ignoring_case(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < lower.size(); ++i)
        if (lower_ascii(text[i]) != lower[i])
            return false;
    return true;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && equals_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

bool has_refused_extension(std::string_view name)
{
    for (std::string_view extension : refused_extensions)
        if (ends_with_ignoring_case(name, extension))
            return true;
    return false;
}

bool begins_with_interpreter_line(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return true;  // what cannot be read cannot be vouched for
    char head[2] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    return got == 2 && head[0] == '#' && head[1] == '!';
}

bool is_web_address(const std::string& text)
{
    if (!starts_with_ignoring_case(text, "http://") && !starts_with_ignoring_case(text, "https://"))
        return false;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

// True for an absolute path of a folder or of a file that opens as a
// document: not a program, a script or a launcher, also behind a link.
bool is_safe_to_open(const std::string& path)
{
    struct stat st;
    if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return true;
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0111) != 0 || has_refused_extension(path))
        return false;
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved) || has_refused_extension(resolved))
        return false;
    return !begins_with_interpreter_line(path);
}

// Calls `method` (ShowItems, ShowItemProperties) of the session's file
// manager with the file:// addresses of `paths`; true when it answered.
bool ask_file_manager(const char* method, const std::vector<std::string>& paths)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", method);
    QStringList uris;
    for (const std::string& path : paths)
        uris << QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
    call << uris << QString();
    return bus.call(call, QDBus::Block, file_manager_timeout_ms).type() == QDBusMessage::ReplyMessage;
}

bool ask_file_manager_to_show(const std::string& path)
{
    return ask_file_manager("ShowItems", {path});
}

// The outcome of handing `url` to the desktop.
io_result open_url(const QUrl& url)
{
    return QDesktopServices::openUrl(url) ? io_result::success() : io_result{EIO};
}

}  // namespace

io_result shell_open(const std::string& target)
{
    if (is_web_address(target))
        return open_web_address(target);
    if (!is_safe_to_open(target))
        return io_result{EACCES};
    return open_url(QUrl::fromLocalFile(QString::fromStdString(target)));
}

io_result open_web_address(const std::string& address)
{
    if (!is_web_address(address))
        return io_result{EACCES};
    return open_url(QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

io_result show_in_explorer(const std::string& path)
{
    struct stat st;
    if (path.empty() || path[0] != '/' || ::lstat(path.c_str(), &st) != 0)
        return io_result{ENOENT};
    if (ask_file_manager_to_show(path))
        return io_result::success();
    return shell_open(folder_of(path, "/"));
}

io_result show_item_properties(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return io_result{ENOENT};
    for (const std::string& path : paths) {
        struct stat st;
        if (path.empty() || path[0] != '/' || ::lstat(path.c_str(), &st) != 0)
            return io_result{ENOENT};
    }
    return ask_file_manager("ShowItemProperties", paths) ? io_result::success() : io_result{EIO};
}

}  // namespace platform
