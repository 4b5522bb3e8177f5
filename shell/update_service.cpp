// shell/update_service.cpp: the product site's version service and updates.
#include "shell/update_service.h"

#include "foundation/error_log.h"
#include "foundation/program_version.h"
#include "platform/file_system.h"
#include "shell/product_site.h"
#include "shell/service_file.h"
#include "shell/service_identifiers.h"
#include "web/https_fetch.h"
#include "web/version_answer.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace te {
namespace {

// Yields at most `cap` bytes. A missing or unreadable file gives an empty string, not an error, so
// callers test for empty; a longer file is cut at `cap` without notice.
std::string read_text_file(const std::string& path, std::size_t cap)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    text.resize(cap);
    in.read(text.data(), static_cast<std::streamsize>(cap));
    // A short file makes read() set the stream's fail state, yet gcount() still holds the bytes
    // that arrived. A 300-byte file read with a cap of 65536 is trimmed to 300 here.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

version_answer answer_of(const version_reply& reply)
{
    return {reply.current_version, reply.test_version, reply.city, reply.country, reply.latlon_text};
}

}  // namespace

update_config read_update_config(const std::string& path, const std::string& data_folder)
{
    update_config config;
    config.site = read_product_site(path);
    config.os = distribution_release();
    config.data_folder = data_folder;
    fetch_options limits;
    // 1 << 20 is 1048576 bytes, and the timeout below is one minute. check(), locate() and stage()
    // all pass on the options built from these limits.
    limits.max_body = 1 << 20;
    limits.total_timeout_ms = 60'000;
    config.options = service_fetch_options(read_service_identifiers(path), limits);
    const service_file file(path);
    config.trust.expected_signer = file.text("expected_setup_signer", "Tessavorin");
    // The setting holds a path, not the certificate itself. If that file cannot be read the field
    // stays empty, which stage() and update_to_run() treat as no certificate configured.
    const std::string certificate = file.text("update_certificate");
    if (!certificate.empty())
        config.trust.publisher_certificate = read_text_file(certificate, 64 << 10);
    return config;
}

std::string distribution_release()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        const std::string text = read_text_file(path, 64 << 10);
        // The first file with any text decides; the second is opened only when the first gave
        // none.
        if (!text.empty())
            return os_release_version(text);
    }
    return "0.0";
}

// Returning nullopt matters to the caller: ask() then puts the feature bits back and leaves
// `first` set, so the next report carries them again.
std::optional<version_answer> web_update_service::check(const version_report& report)
{
    const std::string site = site_page(m_config.site, "");
    if (site.empty())
        return std::nullopt;
    version_report_fields fields;
    fields.version = program_version;
    fields.first = report.first;
    fields.features = report.features;
    fields.instantiations = static_cast<std::uint32_t>(report.instantiations);
    fields.os = m_config.os;
    const platform::result<std::string> body = https_fetch(site + version_request_path(fields), m_config.options);
    if (!body) {
        log_line("version check: " + body.text());
        return std::nullopt;
    }
    return answer_of(read_version_reply(*body, {}));
}

std::optional<version_answer> web_update_service::locate()
{
    const std::string site = site_page(m_config.site, locate_request_path);
    if (site.empty())
        return std::nullopt;
    const platform::result<std::string> body = https_fetch(site, m_config.options);
    // Unlike check(), a failed request here leaves no log line.
    if (!body)
        return std::nullopt;
    return answer_of(read_version_reply(*body, {}));
}

platform::result<std::string> web_update_service::stage(const std::string& version, bool test_release)
{
    using result = platform::result<std::string>;
    // Tested before an address is built, so nothing is fetched without a certificate.
    if (m_config.trust.publisher_certificate.empty()) {
        log_line("update " + version + " not downloaded: no publisher certificate is configured");
        return result::failure(EINVAL, "no publisher certificate is configured to check updates with");
    }
    const std::string address = site_page(m_config.site, test_release ? "/TessavorinSetup.Beta" : "/TessavorinSetup");
    if (address.empty())
        return result::failure(EINVAL, "the product site has no https address");
    result staged = download_update(address, m_config.options, m_config.data_folder + "/downloads", m_config.trust,
                                    m_config.data_folder + "/versions", version, program_version);
    // check_for_updates() discards the returned result, so on that path this line is what tells
    // why staging failed.
    if (!staged)
        log_line("update " + version + " refused: " + staged.text());
    return staged;
}

std::optional<std::string> update_to_run(const std::string& data_folder, const update_trust& trust)
{
    // Only the presence of TSV_HANDED_OFF counts; even an empty value stops a second hand-off.
    if (platform::running_as_root() || std::getenv("TSV_HANDED_OFF") != nullptr || trust.publisher_certificate.empty())
        return std::nullopt;
    // Must stay the same subfolder that stage() hands to download_update().
    return newest_staged_version(data_folder + "/versions", program_version, trust);
}

}  // namespace te
