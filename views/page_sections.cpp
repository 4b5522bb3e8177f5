// views/page_sections.cpp: the shared sections, links, controls and buttons
// of the about and settings pages.
#include "views/page_sections.h"

#include "platform/shell_services.h"
#include "ui/composite_inputs.h"
#include "ui/control_host.h"
#include "ui/display_controls.h"
#include "ui/label.h"
#include "ui/title.h"

#include <QPointer>

#include <utility>

namespace te {

bool is_secure_address(std::string_view address)
{
    constexpr std::string_view scheme = "https://";
    if (address.size() <= scheme.size() || address.substr(0, scheme.size()) != scheme)
        return false;
    const std::string_view rest = address.substr(scheme.size());
    const std::size_t host_end = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, host_end);
    if (host.empty() || host.find_first_of(" \t\r\n@\\") != std::string_view::npos)
        return false;
    // front() needs the empty test above. A leading ':' would be a port without a host.
    return host.front() != ':' && host.front() != '.';
}

std::string site_page(const product_site& site, std::string_view path)
{
    if (!is_secure_address(site.address))
        return {};
    std::string address = site.address;
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address + std::string(path);
}

open_address_fn desktop_browser()
{
    return [](const std::string& address) { (void)platform::open_web_address(address); };
}

void open_site_page(const product_site& site, std::string_view path, const open_address_fn& open)
{
    const std::string address = site_page(site, path);
    // An empty address means the site was refused, and an empty `open` would throw when called, so
    // both end here quietly.
    if (!address.empty() && open)
        open(address);
}

void return_to_items(view_host_i& host)
{
    if (host.shown_view() != view_mode::items)
        host.show_view(view_mode::items);
}

void add_section_link(std::vector<navigation_link>& links, ui::control_host& host,
                      const std::shared_ptr<ui::Title>& section)
{
    // The link holds the section itself, so the dereference stays valid after the page drops its
    // own reference. The host is held by QPointer, which turns null once the widget is destroyed.
    links.emplace_back(section->text(), [page = QPointer<ui::control_host>(&host), section] {
        if (page)
            page->scroll_to_control(*section);
    });
}

std::shared_ptr<ui::Title> make_section_title(ui::control_host& host, std::string text)
{
    return std::make_shared<ui::Title>(host, std::move(text), /*rules=*/true);
}

std::shared_ptr<ui::Title> make_help_section_title(ui::control_host& host)
{
    return make_section_title(host, "Help");
}

std::shared_ptr<ui::bullet> make_page_bullet(ui::control_host& host, std::string text)
{
    return std::make_shared<ui::bullet>(host, std::move(text));
}

std::shared_ptr<ui::Tessavorin> make_logo(ui::control_host& host)
{
    return std::make_shared<ui::Tessavorin>(host);
}

std::shared_ptr<ui::Label> make_help_label(ui::control_host& host)
{
    return std::make_shared<ui::Label>(host,
                                       "If you have more questions or need to contract the Tessavorin team please "
                                       "use the help form on the Tessavorin site.");
}

std::shared_ptr<ui::Label> make_return_label(ui::control_host& host)
{
    return std::make_shared<ui::Label>(host, "Return to this screen by pressing F1 or selecting About in the menu.");
}

std::shared_ptr<ui::Label> make_empty_label(ui::control_host& host)
{
    return std::make_shared<ui::Label>(host, std::string());
}

std::shared_ptr<ui::Button> make_help_button(ui::control_host& host, std::string detail, const product_site& site,
                                             open_address_fn open)
{
    // The site is captured by value, so the button does not depend on the caller's object and
    // keeps the address it was made with.
    return std::make_shared<ui::Button>(host, 86, "Help", std::move(detail),
                                        [site, open = std::move(open)] { open_site_page(site, "/help", open); });
}

std::shared_ptr<ui::Button> make_ok_button(ui::control_host& host, view_host_i& view_host)
{
    // The view host is captured by reference and must outlive the button.
    return std::make_shared<ui::Button>(host, 8, "OK", "Start using Tessavorin!",
                                        [&view_host] { return_to_items(view_host); });
}

}  // namespace te
