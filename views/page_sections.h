// views/page_sections.h: what the about page and the settings page share:
// their titled sections and the navigation links that scroll to them, the
// factories of the controls both pages show, the help and "OK" buttons at
// their ends, and the product web site whose pages the buttons open.
//
// A link's action keeps the page host (weakly: a link copied into the
// navigation panel outlives nothing) and a shared reference to its section,
// so copies handed out keep working after the page rebuilt its own list.
// The site's addresses come from the service configuration; only https
// addresses are ever opened. User-interface thread only.
#pragma once

#include "views/view_base.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Button;
class Label;
class Tessavorin;
class Title;
class bullet;
class control_host;
}  // namespace ui

namespace te {

// The product's web site as the configuration gives it.
struct product_site {
    std::string address = "https://tessavorin.org";  // no trailing '/'
    std::string name = "tessavorin.org";             // shown on the Learn button
};

// True when `address` is an "https://" address naming a host.
bool is_secure_address(std::string_view address);

// The address of the site's page `path` ("/help"); empty when the site's
// address is not a secure one.
std::string site_page(const product_site& site, std::string_view path);

// Opens a web address (the desktop's browser by default; tests record).
using open_address_fn = std::function<void(const std::string& address)>;
open_address_fn desktop_browser();

// Opens the site's page `path` through `open`; nothing when the site is
// not a secure address.
void open_site_page(const product_site& site, std::string_view path, const open_address_fn& open);

// Returns to the thumbnail grid unless it is shown already.
void return_to_items(view_host_i& host);

// Appends a link titled with `section`'s text whose action scrolls `host`
// to the section (nothing when the host is gone or the section hidden).
void add_section_link(std::vector<navigation_link>& links, ui::control_host& host,
                      const std::shared_ptr<ui::Title>& section);

// ---- Control factories.

// A section heading with rules and no icon.
std::shared_ptr<ui::Title> make_section_title(ui::control_host& host, std::string text);
// The section "Help".
std::shared_ptr<ui::Title> make_help_section_title(ui::control_host& host);
std::shared_ptr<ui::bullet> make_page_bullet(ui::control_host& host, std::string text);
// The animated product header.
std::shared_ptr<ui::Tessavorin> make_logo(ui::control_host& host);
// "If you have more questions …".
std::shared_ptr<ui::Label> make_help_label(ui::control_host& host);
// "Return to this screen by pressing F1 …".
std::shared_ptr<ui::Label> make_return_label(ui::control_host& host);
// A label whose text is set later.
std::shared_ptr<ui::Label> make_empty_label(ui::control_host& host);

// "Help" (icon 86) with `detail`, opening the site's "/help" page.
std::shared_ptr<ui::Button> make_help_button(ui::control_host& host, std::string detail, const product_site& site,
                                             open_address_fn open);
// "OK" (icon 8), "Start using Tessavorin!": back to the thumbnail grid.
std::shared_ptr<ui::Button> make_ok_button(ui::control_host& host, view_host_i& view_host);

}  // namespace te
