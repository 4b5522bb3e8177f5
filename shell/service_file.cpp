// shell/service_file.cpp: the trust check, then the INI values read
// through the descriptor it judged.
#include "shell/service_file.h"

#include "foundation/error_log.h"
#include "foundation/ini_values.h"
#include "platform/file_trust.h"

#include <cerrno>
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

// The most a service configuration may hold; a larger file is refused
// rather than read into memory.
constexpr std::size_t largest_file = 1 << 20;

// The bytes of `file` from its start; a failure when it cannot be read
// or is larger than largest_file.
platform::result<std::string> read_whole(platform::file_handle& file, const std::string& path)
{
    std::string bytes;
    char chunk[16384];
    for (;;) {
        const platform::result<std::size_t> got = file.read(chunk, sizeof chunk);
        if (!got)
            return platform::result<std::string>::failure(got.error().error,
                                                          path + " cannot be read (" + got.text() + ")");
        if (*got == 0)
            return bytes;
        bytes.append(chunk, *got);
        if (bytes.size() > largest_file)
            return platform::result<std::string>::failure(EFBIG, path + " is larger than 1 MiB");
    }
}

}  // namespace

service_file::service_file(const std::string& path)
{
    platform::trusted_file opened = platform::open_trusted_file(path);
    if (opened.refusal.empty() && opened.file.is_open()) {
        platform::result<std::string> bytes = read_whole(opened.file, path);
        if (bytes) {
            m_values = top_level_ini_values(*bytes);
            return;
        }
        opened.refusal = bytes.text();
    }
    if (opened.refusal.empty())
        return;  // missing: nothing to read
    m_refusal = std::move(opened.refusal);
    tell_refusal(path, m_refusal);
}

service_file::~service_file() = default;

std::string service_file::text(const char* key, const std::string& fallback) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return fallback;
    return found->second;
}

}  // namespace te
