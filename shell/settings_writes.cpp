// shell/settings_writes.cpp: one log line for a run of failed settings writes.
#include "shell/settings_writes.h"

#include "foundation/error_log.h"

namespace te {

void settings_writes::note(platform::io_result r, const char* sub_key, const char* name)
{
    if (r)
        return;
    // The count goes up with each failure, but the text and errno value are taken only while it
    // was still 0: after three failures m_failures is 3 and the cause told is that of the first.
    if (m_failures++ == 0) {
        // A null or empty sub_key gives no slash, so "To" alone gives "To: " and the cause, while
        // "Email" with "To" gives "Email/To: ".
        const std::string group = sub_key && *sub_key ? std::string(sub_key) + "/" : std::string();
        m_first = group + (name ? name : "") + ": " + r.text();
        m_first_error = r.error;
    }
}

platform::result<void> settings_writes::outcome() const
{
    if (m_failures == 0)
        return platform::result<void>::success();
    return platform::result<void>::failure(m_first_error,
                                           "A setting could not be written (" + m_first + "); "
                                               + std::to_string(m_failures) + (m_failures == 1 ? " write" : " writes")
                                               + " failed, the file keeps the values it had.");
}

void settings_writes::tell() const
{
    if (const platform::result<void> written = outcome(); !written)
        log_line(written.text());
}

}  // namespace te
