// shell/product_site.cpp: the product site from the service configuration.
#include "shell/product_site.h"

#include "foundation/error_log.h"
#include "shell/service_file.h"

namespace te {

// Turns one configuration value into the site's address and the name cut from it.
product_site read_product_site(const std::string& path)
{
    product_site site;
    const std::string configured = service_file(path).text("product_site");
    if (configured.empty())
        return site;
    site.address = configured;
    while (!site.address.empty() && site.address.back() == '/')
        site.address.pop_back();
    if (!is_secure_address(site.address)) {
        log_line("product_site is not an https address; the site's pages are not opened");
        site.address.clear();
        // Any default name goes too, so no name is left without an address.
        site.name.clear();
        return site;
    }
    const std::string rest = site.address.substr(8);
    site.name = rest.substr(0, rest.find_first_of("/?#"));
    return site;
}

}  // namespace te
