// shell/product_site.h: the product's web site as the service
// configuration names it (key "product_site"), for the about and settings
// pages' Learn and Help buttons and the version check. Only an https
// address is taken: any other leaves the site without an address, so
// nothing is opened or asked. A missing key keeps the default site.
#pragma once

#include "views/page_sections.h"

#include <string>

namespace te {

// The site of the INI file `path`.
product_site read_product_site(const std::string& path);

}  // namespace te
