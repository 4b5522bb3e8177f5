// views/about_view.cpp: the about page's controls.
#include "views/about_view.h"

#include "foundation/program_version.h"
#include "platform/virtual_keys.h"
#include "ui/composite_inputs.h"
#include "ui/control_host.h"
#include "ui/display_controls.h"
#include "ui/label.h"
#include "ui/title.h"

#include <QAbstractButton>

#include <utility>

namespace te {

// Builds the about page as titled sections of labels, bullets and buttons, and handles Enter on
// it. The build step fills each section's children, registers the sections as navigation links and
// then hands them to the page under the logo and version line. The date in that line is the day
// this source file was compiled, so it stays unchanged when a build recompiles only other files.
std::string version_line()
{
    return std::string("Version: ") + program_version + " [" + __DATE__ + "]";
}

about_view::about_view(view_host_i& host, QWidget* parent, product_site site, open_address_fn open)
    : page_view(host, parent), m_site(std::move(site)), m_open(std::move(open))
{
}

bool about_view::on_key_down(int key, key_state keys)
{
    if (key != platform::vk::enter)
        return page_view::on_key_down(key, keys);
    const ui::control_host* host = page();
    QWidget* focused = host ? host->window()->focusWidget() : nullptr;
    // A button found here implies that the host exists, since focused stays null without one; that
    // is why host is used unchecked. The ancestor test limits the click to buttons inside the
    // page. A disabled button ignores click(), yet the key still counts as handled.
    if (auto* button = qobject_cast<QAbstractButton*>(focused); button && host->isAncestorOf(button)) {
        button->click();
        return true;
    }
    // Reached when no button of the page has the focus, including when page() gives null.
    return_to_items(m_host);
    return true;
}

void about_view::build(ui::control_host& page, std::vector<navigation_link>& links)
{
    const auto label = [&page](std::string text) { return std::make_shared<ui::Label>(page, std::move(text)); };
    const auto bullet = [&page](std::string text) { return make_page_bullet(page, std::move(text)); };
    view_host_i& host = m_host;

    auto welcome = make_section_title(page, "Welcome");
    welcome->children = {
        label("Tessavorin is designed to help organize your Photos and Videos."),
        label("The first time Tessavorin runs it scans or indexes your photos and videos to enable searching. You "
              "can change index options on the settings screen."),
        make_ok_button(page, host),
    };

    // The "Learn" action captures copies of the site and the opener rather than this view, so it
    // does not depend on the view's members when it runs.
    auto how = make_section_title(page, "How does it work?");
    how->children = {
        label("Tessavorin is the fastest way to add or search metadata (ratings, tags and locations) to your photos "
              "or videos."),
        label("When viewing your media:"),
        bullet("SPACE opens an image fully or opens the next item."),
        bullet("LEFT or RIGHT move to the next or previous item."),
        bullet("ENTER stops or starts a video."),
        bullet("ESCAPE gets you out of most screens."),
        std::make_shared<ui::Button>(page, 86, "Learn", "Learn more at " + m_site.name,
                                     [site = m_site, open = m_open] { open_site_page(site, "/learn", open); }),
    };

    // The examples are plain text with no tie to the search code, so a change in search syntax has
    // to be repeated here by hand.
    auto searching = make_section_title(page, "Searching");
    searching->children = {
        label("Tessavorin indexes photos or videos on your computer and allows them to be searched quickly."),
        std::make_shared<ui::Image>(page, "search_example.png"),
        label("Type searches into the search bar, for example:"),
        bullet("'~/Pictures/London' opens a folder"),
        bullet("'~/Pictures/**' displays the contents of a folder and its sub folders"),
        bullet("'London' finds items with the text London in their name or metadata. '-London' finds items without "
               "the text London."),
        bullet("'#London' finds items tagged london."),
        bullet("'5' finds items rated 5 stars"),
        bullet("'2017' finds items created in the year 2017."),
    };

    auto help = make_help_section_title(page);
    help->children = {
        make_help_label(page),
        make_return_label(page),
        make_help_button(page, "Ask the Tessavorin team a question.", m_site, m_open),
        make_ok_button(page, host),
    };

    // The braced list needs one common type, so both section title helpers must return the same
    // pointer type. A new section belongs here and in set_controls below: the first gives it a
    // link, the second puts it on the page.
    for (const auto& section : {welcome, how, searching, help})
        add_section_link(links, page, section);
    page.set_controls({make_logo(page), label(version_line()), welcome, how, searching, help});
}

}  // namespace te
