// tests/views/page_views_test.cpp: the about page and what both pages
// share: the sections become navigation links that scroll the page, a
// second activation neither rebuilds the page nor doubles its links, Escape
// returns to the thumbnail grid, and the site buttons open only https
// addresses.
#include "views/about_view.h"
#include "support/versions.h"
#include "views/page_sections.h"

#include "platform/virtual_keys.h"
#include "ui/control_host.h"
#include "ui/label.h"
#include "ui/title.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

namespace page_views_test {

// A view host that records which view is shown.
class recording_host final : public te::null_view_host {
public:
    // Starts on the about page and follows `show_view`, so a later question about the shown view
    // gets the new answer. The repeated Escape in the test below depends on this.
    int shown = te::view_mode::about;
    std::vector<int> switches;
    int shown_view() const override { return shown; }
    void show_view(int mode) override
    {
        switches.push_back(mode);
        shown = mode;
    }
};

// `view` is declared last because its constructor takes the host and the window, and its callback
// writes to `opened`. It is also destroyed first, while all three still exist.
struct about_rig {
    recording_host host;
    QWidget window;
    std::vector<std::string> opened;
    te::about_view view{host, &window, te::product_site{"https://example.test", "example.test"},
                        [this](const std::string& address) { opened.push_back(address); }};

    about_rig()
    {
        // The height of 400 keeps the window shorter than the page content, which the scrolling
        // test requires.
        window.resize(900, 400);
        // A child widget counts as visible in Qt only while its window is shown. Without this, the
        // check that leaving the view hides the page would pass for the wrong reason.
        window.show();
    }
    // Kept out of the constructor so a test can look at the view before its first activation.
    void activate() { view.activate({0, 0, 900, 400}); }
};

// A link is a pair: the title comes first, and the function that scrolls to the section second.
std::vector<std::string> titles(const std::vector<te::navigation_link>& links)
{
    std::vector<std::string> out;
    for (const auto& link : links)
        out.push_back(link.first);
    return out;
}

// The push button whose text is `caption` on `page`.
QPushButton* button(QWidget& page, const QString& caption)
{
    // The ampersand marks a shortcut letter in Qt button texts, so it is removed before comparing.
    // That changes only the copy returned by `text()`, not the button. The search covers nested
    // children, and the result is null if nothing matches.
    for (QPushButton* candidate : page.findChildren<QPushButton*>())
        if (candidate->text().remove('&') == caption)
            return candidate;
    return nullptr;
}

TEST(AboutView, FourLinksScrollToTheirSectionsAndSurviveASecondActivation)
{
    about_rig rig;
    EXPECT_TRUE(rig.view.navigation_links().empty()) << "nothing before the first activation";
    EXPECT_FALSE(rig.view.uses_render_window());
    rig.activate();
    ui::control_host* page = rig.view.page();
    ASSERT_NE(page, nullptr);
    const std::vector<std::string> wanted{"Welcome", "How does it work?", "Searching", "Help"};
    EXPECT_EQ(titles(rig.view.navigation_links()), wanted);

    // A copy handed out earlier keeps working after the view is left and
    // activated again; the page and its links stay the same.
    const std::vector<te::navigation_link> copy = rig.view.navigation_links();
    rig.view.deactivate();
    EXPECT_FALSE(page->isVisible());
    rig.activate();
    // Compares addresses: the second activation must give back the same page object, because the
    // links handed out earlier scroll that one.
    EXPECT_EQ(rig.view.page(), page) << "the page is built once";
    EXPECT_EQ(titles(rig.view.navigation_links()), wanted);

    // If the content fitted the page, the offset would stay 0 and the checks below would fail
    // without showing why, so the test stops here.
    ASSERT_GT(page->content_height(), page->page_height()) << "the page must scroll for this test";
    // Uses the copy taken before the view was left, not a fresh list, to prove that old links
    // still scroll.
    copy[3].second();  // "Help", the last section
    const int help_offset = page->scroll_offset();
    EXPECT_GT(help_offset, 0);
    copy[0].second();  // "Welcome"
    // The offset is compared with the earlier one and not with 0, so the test does not depend on
    // the exact position of the first section.
    EXPECT_LT(page->scroll_offset(), help_offset);
}

TEST(AboutView, EscapeReturnsToTheItemsAndOtherKeysStayOnThePage)
{
    about_rig rig;
    rig.activate();
    // The ordinary key is sent first, while no switch has been recorded, so any switch it caused
    // would be seen.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // `sendEvent` delivers at once and does not take ownership, so the event can live on the stack
    // and no event loop is needed.
    QApplication::sendEvent(rig.view.page(), &other);
    EXPECT_TRUE(rig.host.switches.empty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(rig.view.page(), &escape);
    EXPECT_EQ(rig.host.switches, std::vector<int>{te::view_mode::items});

    // Escape and "OK" while the grid is already shown change nothing.
    EXPECT_TRUE(rig.view.on_key_down(platform::vk::escape, {}));
    QPushButton* ok = button(*rig.view.page(), "OK");
    ASSERT_NE(ok, nullptr);
    ok->click();
    // One switch in total: the first Escape made it, and neither the second nor the button adds
    // another.
    EXPECT_EQ(rig.host.switches.size(), 1u);
}

// The labels of the section titled `section` on `page`.
std::vector<std::string> section_labels(ui::control_host& page, const std::string& section)
{
    // Looks at the titles among the page's own controls and at the labels directly under them;
    // other kinds of control are skipped by the failed cast. An unknown section gives an empty
    // list, so a renamed title shows up as a failed comparison.
    std::vector<std::string> out;
    for (const auto& control : page.controls())
        if (const auto title = std::dynamic_pointer_cast<ui::Title>(control); title && title->text() == section)
            for (const auto& child : title->children)
                if (const auto label = std::dynamic_pointer_cast<ui::Label>(child))
                    out.push_back(label->text());
    return out;
}

TEST(AboutView, TheWelcomeSectionGreetsWithItsTwoLines)
{
    about_rig rig;
    rig.activate();
    // The last two literals are joined by the compiler, so the list has two entries, not three.
    // Text, number and order of the labels must match exactly.
    const std::vector<std::string> wanted{
        "Tessavorin is designed to help organize your Photos and Videos.",
        "The first time Tessavorin runs it scans or indexes your photos and videos to enable searching. You can "
        "change index options on the settings screen."};
    EXPECT_EQ(section_labels(*rig.view.page(), "Welcome"), wanted);
}

TEST(AboutView, ShowsVersionAndOpensTheSitePages)
{
    about_rig rig;
    rig.activate();
    // `rfind` with position 0 can match only at the start, so this is a prefix test. What follows
    // the bracket is left unchecked.
    EXPECT_EQ(te::version_line().rfind("Version: " + test_support::current_version() + " [", 0), 0u) << te::version_line();
    // "Help" is also a section title, but `button` looks only at push buttons, so the two cannot
    // be confused.
    QPushButton* help = button(*rig.view.page(), "Help");
    QPushButton* learn = button(*rig.view.page(), "Learn");
    // Both pointers are checked before the clicks, since a missing button is returned as null.
    ASSERT_TRUE(help && learn);
    help->click();
    learn->click();
    EXPECT_EQ(rig.opened, (std::vector<std::string>{"https://example.test/help", "https://example.test/learn"}));
}

TEST(PageSections, OnlyHttpsSitesAreOpened)
{
    // An empty `help` means that nothing may be opened. The accepted cases show that a trailing
    // slash is not doubled and that a port is kept. The refused ones cover other schemes, an https
    // address without a host and an empty site.
    const struct {
        const char* site;
        const char* help;
    } cases[] = {
        {"https://example.test", "https://example.test/help"},
        {"https://example.test/", "https://example.test/help"},
        {"https://example.test:8443", "https://example.test:8443/help"},
        {"http://example.test", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"https://", ""},
        {"https:///path", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> opened;
        te::open_site_page(te::product_site{c.site, "x"}, "/help",
                           [&opened](const std::string& address) { opened.push_back(address); });
        // `*c.help` tests the first character, which is the terminator for an empty string. The
        // expected list is then empty, so even a call with an empty address would fail the test.
        const std::vector<std::string> wanted = *c.help ? std::vector<std::string>{c.help} : std::vector<std::string>{};
        EXPECT_EQ(opened, wanted) << c.site;
    }
}

TEST(PageSections, ALinkToAHiddenSectionDoesNothing)
{
    QWidget window;
    window.resize(600, 200);
    ui::control_host page(&window);
    page.resize(600, 200);
    window.show();
    ui::control_list controls;
    std::vector<te::navigation_link> links;
    for (const char* text : {"One", "Two", "Three"}) {
        auto section = te::make_section_title(page, text);
        // Six labels in each of three sections make the content taller than the 200 pixel page, so
        // a link has room to scroll.
        for (int i = 0; i < 6; ++i)
            section->children.push_back(te::make_help_label(page));
        te::add_section_link(links, page, section);
        controls.push_back(section);
    }
    page.set_controls(controls);
    page.relayout();
    controls[2]->set_visible(false);
    // Hiding a section changes the layout, so the positions are computed again before a link is
    // used.
    page.relayout();
    // The hidden section's link runs first, while the offset is still 0, so any movement would
    // show. The link to the second section then proves that the page can scroll and that the 0 was
    // not just a page that fits.
    links[2].second();
    EXPECT_EQ(page.scroll_offset(), 0);
    links[1].second();
    EXPECT_GT(page.scroll_offset(), 0);
}

}  // namespace page_views_test
