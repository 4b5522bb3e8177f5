// shell/service_file.h: the service configuration file (services.conf) as
// its readers see it. The file names the certificates every HTTPS request
// trusts, the product site, and the publisher certificate and signer of
// the updates the program runs, so whoever may write it decides which
// updates run: it is read only when no user other than this one (or root)
// could have changed it or the folders above it, along its path and along
// its real path (platform/file_trust.h), and it is read through the very
// descriptor that was judged. A refused file gives no values, as a missing
// one does, and why it was refused is said on standard error and in the
// log, once per run and path. Any thread.
#pragma once

#include <map>
#include <string>

namespace te {

class service_file final {
public:
    // Opens `path` when it may be trusted (a missing file gives no values).
    explicit service_file(const std::string& path);
    ~service_file();
    service_file(const service_file&) = delete;
    service_file& operator=(const service_file&) = delete;

    // The top-level value `key`, trimmed; `fallback` when the file does not
    // give it or is refused.
    std::string text(const char* key, const std::string& fallback = {}) const;

    // Why the file is not read; empty when it is (or is missing).
    const std::string& refusal() const { return m_refusal; }

private:
    std::map<std::string, std::string> m_values;  // the top-level values; none when refused
    std::string m_refusal;
};

}  // namespace te
