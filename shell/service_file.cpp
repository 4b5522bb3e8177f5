// shell/service_file.cpp: the trust check, then QSettings' INI reader.
#include "shell/service_file.h"

#include "foundation/error_log.h"
#include "platform/file_trust.h"

#include <QSettings>
#include <QString>

#include <cstdio>
#include <mutex>
#include <set>

namespace te {

namespace {

// Says `why` the file at `path` is refused, once per run and path.
void tell_refusal(const std::string& path, const std::string& why)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    {
        const std::lock_guard hold(mutex);
        if (!told.insert(path).second)
            return;
    }
    const std::string text = "The service configuration is not used: " + why
                             + ". Only you (or root) may be able to change it and its folders.";
    std::fprintf(stderr, "tessavorin: %s\n", text.c_str());
    log_line(text);
}

}  // namespace

service_file::service_file(const std::string& path)
{
    if (std::optional<std::string> why = platform::untrusted_file_reason(path)) {
        m_refusal = std::move(*why);
        tell_refusal(path, m_refusal);
        return;
    }
    m_file = std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
}

service_file::~service_file() = default;

std::string service_file::text(const char* key, const std::string& fallback) const
{
    if (!m_file || !m_file->contains(QString::fromUtf8(key)))
        return fallback;
    return m_file->value(QString::fromUtf8(key)).toString().trimmed().toStdString();
}

}  // namespace te
