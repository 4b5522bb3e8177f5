// views/nav_status_bar.h: the strip under the navigation panel (object name
// "TSVR_NAV_STATUS"): seven buttons that choose what the panel lists
// (folders, tags, dates, places, artists) or show the options and about
// pages, the button of the shown section checked. Its buttons send their
// command numbers; what they do is the owner's. User-interface thread only.
#pragma once

#include "ui/toolbar.h"
#include "views/navigation_sections.h"

#include <QWidget>

#include <functional>

namespace te {

// The command numbers of the buttons.
namespace nav_command {
inline constexpr int tags = 40175;
inline constexpr int folders = 40176;
inline constexpr int dates = 40177;
inline constexpr int locations = 40178;
inline constexpr int artists = 40179;
inline constexpr int options = 40180;
inline constexpr int help = 40181;
}  // namespace nav_command

// The section a button shows; none for the options and help buttons and
// any other command.
navigation_kind navigation_kind_of(int command);

class nav_status_bar final : public QWidget {
public:
    // The strip with its buttons; `on_command` gets the command of a
    // clicked button.
    nav_status_bar(QWidget* parent, std::function<void(int)> on_command);

    // Checks the button of `shown` (and no other section's); dark while
    // media shows full screen.
    void refresh(navigation_kind shown, bool dark);

    ui::toolbar& buttons() { return *m_buttons; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void position_buttons();

    ui::toolbar* m_buttons;
    bool m_dark = false;
};

}  // namespace te
