// views/about_view.h: the welcome, help and about page (view mode 4),
// shown at the first start, on F1 and on About. A page of dialog controls
// (views/page_view.h): the product header, the version and build date, and
// the sections "Welcome", "How does it work?", "Searching" and "Help", each
// a navigation link. Its buttons return to the thumbnail grid or open the
// product site's "/learn" and "/help" pages. User-interface thread only.
#pragma once

#include "views/page_sections.h"
#include "views/page_view.h"

#include <string>

namespace te {

class about_view final : public page_view {
public:
    // Opens addresses through `open` (the desktop's browser by default).
    about_view(view_host_i& host, QWidget* parent, product_site site, open_address_fn open = desktop_browser());

    // Enter presses the focused button of the page, else "OK" (the page's
    // default button: back to the grid); Escape as on every page.
    bool on_key_down(int key, key_state keys) override;

protected:
    void build(ui::control_host& page, std::vector<navigation_link>& links) override;

private:
    product_site m_site;
    open_address_fn m_open;
};

// "Version: 121.17 [Dec 15 2026]": the version and the build date as the
// compiler gives it.
std::string version_line();

}  // namespace te
