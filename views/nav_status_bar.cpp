// views/nav_status_bar.cpp: the navigation panel's button strip.
#include "views/nav_status_bar.h"

#include "render/colors.h"
#include "render/theme_colors.h"

#include <QPainter>

namespace te {

namespace {

// Lays out the row of toolbar buttons from one table and ties each command number to a navigation
// section. The table fills the toolbar at construction and is walked again in refresh(), which
// works out the checked button from navigation_kind_of(). The owner's handler goes straight to the
// toolbar, so a click changes no state here; the check marks move only when refresh() is called.
constexpr int spacing = 4;

struct button_row {
    int icon;
    int command;
};

constexpr button_row rows[] = {
    {25, nav_command::folders}, {70, nav_command::tags},    {72, nav_command::dates}, {29, nav_command::locations},
    {99, nav_command::artists}, {40, nav_command::options}, {86, nav_command::help},
};

}  // namespace

// The options and help commands end in the default, so a result of none stands for several buttons
// and can't be turned back into one command.
navigation_kind navigation_kind_of(int command)
{
    switch (command) {
    case nav_command::folders: return navigation_kind::folders;
    case nav_command::tags: return navigation_kind::tags;
    case nav_command::dates: return navigation_kind::dates;
    case nav_command::locations: return navigation_kind::locations;
    case nav_command::artists: return navigation_kind::artists;
    default: return navigation_kind::none;
    }
}

nav_status_bar::nav_status_bar(QWidget* parent, std::function<void(int)> on_command)
    : QWidget(parent), m_buttons(new ui::toolbar(this, /*large_icons=*/false, {0, 0}))
{
    setObjectName(QStringLiteral("TSVR_NAV_STATUS"));
    std::vector<ui::toolbar_entry> entries;
    for (const button_row& row : rows)
        entries.push_back({row.icon, row.command, true, false, {}});
    m_buttons->add_buttons(entries);
    m_buttons->set_command_handler(std::move(on_command));
    position_buttons();
}

void nav_status_bar::refresh(navigation_kind shown, bool dark)
{
    // Options and help both map to none, so without the second test a call with none would check
    // these two buttons.
    for (const button_row& row : rows)
        (void)m_buttons->set_checked(row.command, navigation_kind_of(row.command) == shown &&
                                                      shown != navigation_kind::none);
    if (dark != m_dark) {
        m_dark = dark;
        m_buttons->set_dark(dark);
        update();
    }
}

void nav_status_bar::position_buttons()
{
    // Centres the bar by halves: a height of 40 and a bar of 30 give a top of 20 - 15 = 5. The
    // constructor calls this before the strip has its final size; resizeEvent() corrects the place
    // later.
    const pix::sizei extent = ui::measure_toolbar(*m_buttons);
    m_buttons->setGeometry(spacing, height() / 2 - extent.cy / 2, extent.cx, extent.cy);
    m_buttons->show();
}

void nav_status_bar::resizeEvent(QResizeEvent*)
{
    position_buttons();
}

void nav_status_bar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ui::colorref fill = m_dark ? ui::theme_color(13) : ui::add_to_channels(ui::theme_color(11), -48);
    painter.fillRect(rect(), ui::qcolor_from_colorref(fill));
}

}  // namespace te
