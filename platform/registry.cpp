// platform/registry.cpp: the settings store on QSettings' INI format. Values
// read back from the file come as texts (numbers) or byte arrays
// ("@ByteArray(...)"); values written in this process keep their types, so
// every reader accepts both forms and refuses anything else.
#include "platform/registry.h"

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
// pattern.
template <typename T>
bool read_number(const QVariant& value, T& out)
{
    unsigned long long number = 0;
    if (!to_number(value, std::numeric_limits<std::make_signed_t<T>>::min(),
                   std::numeric_limits<T>::max(), number))
        return false;
    out = static_cast<T>(number);
    return true;
}

// Makes the file at `path` readable by its owner only: tightens the mode of
// an existing file we own, or, with `create`, makes the missing file empty
// with mode 0600, so that the settings library's atomic save (which keeps
// an existing file's mode) never writes it readable by others.
void keep_private(const std::string& path, bool create)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) != 0)
            (void)::chmod(path.c_str(), st.st_mode & 0700);
        return;
    }
    if (!create || errno != ENOENT)
        return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
}

}  // namespace

struct registry::impl {
    std::unique_ptr<QSettings> settings;  // null when the folder cannot be made
    std::string path;
    bool written = false;  // a value was set since the last save

    // The stored value; invalid when missing or when there is no file.
    QVariant value(const char* sub_key, const char* name) const
    {
        return settings ? settings->value(key_of(sub_key, name)) : QVariant();
    }

    // Sets a value to be saved; false when the file cannot be written.
    bool write(const char* sub_key, const char* name, const QVariant& value)
    {
        if (!settings || !settings->isWritable())
            return false;
        settings->setValue(key_of(sub_key, name), value);
        written = true;
        return true;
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
    const QString path = QString::fromStdString(path_text);
    const QFileInfo file(path);
    m_created = !file.exists();
    if (!QDir().mkpath(file.absolutePath()))
        return;
    m_impl->path = path_text;
    keep_private(path_text, /*create=*/false);
    m_impl->settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

registry::~registry()
{
    (void)save();  // a destructor has no one to tell
}

bool registry::save()
{
    if (!m_impl->settings)
        return false;
    keep_private(m_impl->path, /*create=*/m_impl->written);
    m_impl->settings->sync();
    m_impl->written = false;
    keep_private(m_impl->path, /*create=*/false);
    return m_impl->settings->status() != QSettings::AccessError;
}

bool registry::read_dword(const char* sub_key, const char* name, std::uint32_t& out) const
{
    return read_number(m_impl->value(sub_key, name), out);
}

bool registry::write_dword(const char* sub_key, const char* name, std::uint32_t value)
{
    return m_impl->write(sub_key, name, value);
}

bool registry::write_int(const char* sub_key, const char* name, std::int32_t value)
{
    return m_impl->write(sub_key, name, static_cast<int>(value));
}

bool registry::read_qword(const char* sub_key, const char* name, std::uint64_t& out) const
{
    return read_number(m_impl->value(sub_key, name), out);
}

bool registry::write_qword(const char* sub_key, const char* name, std::uint64_t value)
{
    return m_impl->write(sub_key, name, static_cast<qulonglong>(value));
}

bool registry::write_features(std::uint64_t features)
{
    return write_qword(nullptr, "Features", features);
}

bool registry::read_string(const char* sub_key, const char* name, std::string& out) const
{
    const QVariant value = m_impl->value(sub_key, name);
    if (!value.isValid() || is_binary(value) || !value.canConvert<QString>())
        return false;
    out = value.toString().toStdString();
    return true;
}

bool registry::write_string(const std::string& text, const char* sub_key, const char* name)
{
    return m_impl->write(sub_key, name, QString::fromStdString(text));
}

bool registry::read_strings(const char* sub_key, const char* base,
                            std::array<std::string, 8>& out) const
{
    bool all = true;
    for (int i = 0; i < 8; ++i)
        all = read_string(sub_key, list_name(base, i).c_str(), out[i]) && all;
    return all;
}

bool registry::write_strings(const char* sub_key, const char* base,
                             const std::array<std::string, 8>& texts)
{
    bool all = true;
    for (int i = 0; i < 8; ++i)
        all = write_string(texts[i], sub_key, list_name(base, i).c_str()) && all;
    return all;
}

bool registry::read_bytes(const char* sub_key, const char* name, void* buffer,
                          std::size_t& size) const
{
    const QVariant value = m_impl->value(sub_key, name);
    if (!is_binary(value))
        return false;
    const QByteArray bytes = value.toByteArray();
    if (static_cast<std::size_t>(bytes.size()) > size)
        return false;
    if (!bytes.isEmpty())
        std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    size = static_cast<std::size_t>(bytes.size());
    return true;
}

bool registry::read_binary(const char* sub_key, const char* name,
                           std::vector<std::uint8_t>& out) const
{
    std::vector<std::uint8_t> bytes(max_binary_size);
    std::size_t size = bytes.size();
    if (!read_bytes(sub_key, name, bytes.data(), size))
        return false;
    bytes.resize(size);
    out = std::move(bytes);
    return true;
}

bool registry::write_binary(const char* sub_key, const char* name,
                            std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > max_binary_size)
        return false;
    return m_impl->write(sub_key, name,
                         QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<qsizetype>(bytes.size())));
}

}  // namespace platform
