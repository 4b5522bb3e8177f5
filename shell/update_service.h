// shell/update_service.h: the version check and the update download over
// the product site (web/version_answer.h, web/update_package.h).
//
// The version request and the location request go to the product site's
// https address from the service configuration; an update is staged from
// "<site>/TessavorinSetup" (the test release: "<site>/TessavorinSetup.Beta"),
// its ".zip" and ".p7s", into the data folder's "versions", verified
// against the publisher certificate the configuration pins
// ("update_certificate", a PEM file) and the signer it names
// ("expected_setup_signer", default "Tessavorin"). Without a pinned
// certificate no update is downloaded. Blocking; the "CheckForUpdates"
// thread.
#pragma once

#include "shell/version_check.h"
#include "views/page_sections.h"
#include "web/update_package.h"
#include "web/web_connection.h"

#include <optional>
#include <string>

namespace te {

struct update_config {
    product_site site;
    fetch_options options;
    update_trust trust;        // empty certificate: updates are not downloaded
    std::string os;            // the distribution's release, "12.0"
    std::string data_folder;   // "versions" and "downloads" live below it
};

// The configuration of the INI file `path` for data folder `data_folder`.
update_config read_update_config(const std::string& path, const std::string& data_folder);

// The distribution's release from /etc/os-release (else
// /usr/lib/os-release) as "%d.%d"; "0.0" when neither says.
std::string distribution_release();

class web_update_service final : public update_service_i {
public:
    explicit web_update_service(update_config config) : m_config(std::move(config)) {}

    [[nodiscard]] std::optional<version_answer> check(const version_report& report) override;
    [[nodiscard]] std::optional<version_answer> locate() override;
    platform::result<std::string> stage(const std::string& version, bool test_release) override;

private:
    update_config m_config;
};

// The folder the launcher should run instead of this program: the newest
// complete staged version newer than this one whose tree checks against
// `trust` now, unless the user is root, no publisher certificate is
// configured or this run was handed off already (TSV_HANDED_OFF set).
// Nothing when none.
[[nodiscard]] std::optional<std::string> update_to_run(const std::string& data_folder, const update_trust& trust);

}  // namespace te
