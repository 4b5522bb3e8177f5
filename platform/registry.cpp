// platform/registry.cpp: the settings store on QSettings' INI format. Values
// read back from the file come as texts (numbers) or byte arrays
// ("@ByteArray(...)"); values written in this process keep their types, so
// every reader accepts both forms and refuses anything else.
#include "platform/registry.h"

#include "platform/private_folder.h"
#include "platform/user_folders.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace platform {

namespace {

constexpr char settings_folder[] = "Tessavorin";
constexpr char settings_file[] = "Tessavorin.conf";

QString key_of(const char* sub_key, const char* name)
{
    const QString value_name = QString::fromUtf8(name ? name : "");
    if (!sub_key || !*sub_key)
        return value_name;
    return QString::fromUtf8(sub_key) + '/' + value_name;
}

// The name base + index of a list entry.
std::string list_name(const char* base, int index)
{
    return std::string(base ? base : "") + std::to_string(index);
}

bool is_binary(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray;
}

// A number written by us or typed into the file, within [lowest, highest].
bool to_number(const QVariant& value, long long lowest, unsigned long long highest,
               unsigned long long& out)
{
    if (!value.isValid() || is_binary(value) || value.typeId() == QMetaType::QStringList)
        return false;
    bool ok = false;
    const qulonglong unsigned_value = value.toULongLong(&ok);
    if (ok && unsigned_value <= highest) {
        out = unsigned_value;
        return true;
    }
    const qlonglong signed_value = value.toLongLong(&ok);
    if (!ok || signed_value >= 0 || signed_value < lowest)
        return false;
    out = static_cast<unsigned long long>(signed_value);
    return true;
}

// A number that fits the unsigned type T, or its signed twin, as T's bit
// pattern; none otherwise.
template <typename T>
std::optional<T> read_number(const QVariant& value)
{
    unsigned long long number = 0;
    if (!to_number(value, std::numeric_limits<std::make_signed_t<T>>::min(),
                   std::numeric_limits<T>::max(), number))
        return std::nullopt;
    return static_cast<T>(number);
}

// Makes the file `name` in the folder open as `folder` readable by its
// owner only: tightens the mode of an existing file we own, or, with
// `create`, makes the missing file empty with mode 0600, so that the
// settings library's atomic save (which keeps an existing file's mode, and
// makes a new one by the umask) never writes it readable by others, not
// even for a moment.
void keep_private(int folder, const std::string& name, bool create)
{
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const bool open = S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) != 0;
        // A mode that cannot be changed leaves the file as it was, in a folder of this user's alone.
        [[maybe_unused]] const bool tightened = open && ::fchmodat(folder, name.c_str(), st.st_mode & 0700, 0) == 0;
        return;
    }
    if (!create || errno != ENOENT)
        return;
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
}

// The path by which the file `name` is reached through the folder open as
// `folder` (the system's name for an open descriptor): whatever happens to
// the folder's own path later, it leads into the folder that was judged.
std::string path_through(const file_handle& folder, const std::string& name)
{
    return "/proc/self/fd/" + std::to_string(folder.fd()) + "/" + name;
}

}  // namespace

struct registry::impl {
    file_handle folder;  // the judged settings folder; outlives `settings`, which writes through it
    std::unique_ptr<QSettings> settings;  // null when the folder cannot be made
    std::string name;                     // the settings file's name in `folder`

    // The stored value; invalid when missing or when there is no file.
    QVariant value(const char* sub_key, const char* name) const
    {
        return settings ? settings->value(key_of(sub_key, name)) : QVariant();
    }

    // Readies the file for a change: EACCES when it cannot be written; else
    // it is made (empty, mode 0600) before the first change, as the settings
    // library may write it from the event loop before save().
    io_result ready_to_change() const
    {
        if (!settings || !settings->isWritable())
            return io_result{EACCES};
        keep_private(folder.fd(), name, /*create=*/true);
        return io_result::success();
    }

    // Sets a value to be saved; EACCES when the file cannot be written.
    io_result write(const char* sub_key, const char* name, const QVariant& value)
    {
        if (const io_result ready = ready_to_change(); !ready)
            return ready;
        settings->setValue(key_of(sub_key, name), value);
        return io_result::success();
    }

    // Removes a value to be saved; EACCES when the file cannot be written.
    io_result remove(const char* sub_key, const char* name)
    {
        if (const io_result ready = ready_to_change(); !ready)
            return ready;
        settings->remove(key_of(sub_key, name));
        return io_result::success();
    }
};

std::string registry::file_path()
{
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config_home && config_home[0] == '/')
        folder = config_home;
    else
        folder = QDir::homePath().toStdString() + "/.config";
    return folder + "/" + settings_folder + "/" + settings_file;
}

registry::registry() : registry(file_path()) {}

registry::registry(const std::string& path_text) : m_impl(std::make_unique<impl>())
{
    const QFileInfo file(QString::fromStdString(path_text));
    m_created = !file.exists();
    judged_folder judged = open_private_folder(file.absolutePath().toStdString(), folder_use::make);
    if (!judged.refusal.empty())
        return;
    m_impl->folder = std::move(judged.folder);
    m_impl->name = file.fileName().toStdString();
    keep_private(m_impl->folder.fd(), m_impl->name, /*create=*/false);
    m_impl->settings = std::make_unique<QSettings>(
        QString::fromStdString(path_through(m_impl->folder, m_impl->name)), QSettings::IniFormat);
}

registry::~registry()
{
    (void)save();  // a destructor has no one to tell
}

io_result registry::save()
{
    if (!m_impl->settings)
        return io_result{EACCES};
    m_impl->settings->sync();
    return m_impl->settings->status() == QSettings::AccessError ? io_result{EACCES} : io_result::success();
}

std::optional<std::uint32_t> registry::read_dword(const char* sub_key, const char* name) const
{
    return read_number<std::uint32_t>(m_impl->value(sub_key, name));
}

io_result registry::remove(const char* sub_key, const char* name)
{
    return m_impl->remove(sub_key, name);
}

io_result registry::write_dword(const char* sub_key, const char* name, std::uint32_t value)
{
    return m_impl->write(sub_key, name, value);
}

io_result registry::write_int(const char* sub_key, const char* name, std::int32_t value)
{
    return m_impl->write(sub_key, name, static_cast<int>(value));
}

std::optional<std::uint64_t> registry::read_qword(const char* sub_key, const char* name) const
{
    return read_number<std::uint64_t>(m_impl->value(sub_key, name));
}

io_result registry::write_qword(const char* sub_key, const char* name, std::uint64_t value)
{
    return m_impl->write(sub_key, name, static_cast<qulonglong>(value));
}

io_result registry::write_features(std::uint64_t features)
{
    return write_qword(nullptr, "Features", features);
}

std::optional<std::string> registry::read_string(const char* sub_key, const char* name) const
{
    const QVariant value = m_impl->value(sub_key, name);
    if (!value.isValid() || is_binary(value) || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString().toStdString();
}

io_result registry::write_string(const std::string& text, const char* sub_key, const char* name)
{
    return m_impl->write(sub_key, name, QString::fromStdString(text));
}

std::array<std::optional<std::string>, 8> registry::read_strings(const char* sub_key, const char* base) const
{
    std::array<std::optional<std::string>, 8> texts;
    for (int i = 0; i < 8; ++i)
        texts[static_cast<std::size_t>(i)] = read_string(sub_key, list_name(base, i).c_str());
    return texts;
}

io_result registry::write_strings(const char* sub_key, const char* base,
                                  const std::array<std::string, 8>& texts)
{
    io_result first;
    for (int i = 0; i < 8; ++i) {
        const io_result r = write_string(texts[static_cast<std::size_t>(i)], sub_key, list_name(base, i).c_str());
        if (first && !r)
            first = r;
    }
    return first;
}

std::optional<std::size_t> registry::read_bytes(const char* sub_key, const char* name,
                                                std::span<std::uint8_t> buffer) const
{
    const QVariant value = m_impl->value(sub_key, name);
    if (!is_binary(value))
        return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    if (static_cast<std::size_t>(bytes.size()) > buffer.size())
        return std::nullopt;
    if (!bytes.isEmpty())
        std::memcpy(buffer.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return static_cast<std::size_t>(bytes.size());
}

std::optional<std::vector<std::uint8_t>> registry::read_binary(const char* sub_key, const char* name) const
{
    std::vector<std::uint8_t> bytes(max_binary_size);
    const std::optional<std::size_t> size = read_bytes(sub_key, name, bytes);
    if (!size)
        return std::nullopt;
    bytes.resize(*size);
    return bytes;
}

io_result registry::write_binary(const char* sub_key, const char* name,
                                 std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > max_binary_size)
        return io_result{EFBIG};
    return m_impl->write(sub_key, name,
                         QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<qsizetype>(bytes.size())));
}

}  // namespace platform
