// tests/ui/menu_style_test.cpp: menus in the program's style are wide
// enough for their texts in the font their items are painted with, and
// paint their items' icons and the marker commands' tint.
#include "render/button_painting.h"
#include "render/resource_cache.h"
#include "render/theme_colors.h"
#include "ui/menu_style.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>

#include <iterator>
#include <vector>

namespace {

TEST(MenuStyle, EveryItemTextFitsInTheFontItIsPaintedWith)
{
    // The menu's own font is much smaller than the painted one, so Qt's
    // measure alone would leave the painted text no room.
    QMenu menu;
    QFont small = menu.font();
    small.setPixelSize(6);
    menu.setFont(small);
    ui::style_menu(menu);
    const struct {
        const char* text;
        const char* keys;
    } items[] = {
        {"Audio track 10 ", ""},
        {"Batch edit copyright, artist and album", ""},
        {"Copy to &Clipboard", "Ctrl+C OR Ctrl+Insert"},
    };
    const QFontMetrics painted(ui::get_font(0));
    int widest = 0;
    for (const auto& item : items) {
        QString text = QString::fromUtf8(item.text);
        const int keys = *item.keys ? painted.horizontalAdvance(QString::fromUtf8(item.keys)) : 0;
        menu.addAction(*item.keys ? text + '\t' + QString::fromUtf8(item.keys) : text);
        text.remove('&');
        widest = std::max(widest, painted.horizontalAdvance(text) + keys);
    }
    menu.ensurePolished();
    // The text starts 25 pixels in, after the tick column.
    EXPECT_GE(menu.sizeHint().width(), widest + 25);
}

}  // namespace

namespace menu_painting {

// The colour of `image` at `p` as a COLORREF.
ui::colorref colour_at(const QImage& image, QPoint p)
{
    const QColor c = image.pixelColor(p);
    return static_cast<ui::colorref>(c.red() | c.green() << 8 | c.blue() << 16);
}

// Whether any pixel of the item's icon cell (16 x 16 from its left + 3)
// differs from `background`.
bool icon_cell_painted(const QImage& image, const QRect& item, ui::colorref background)
{
    const int top = item.top() + (item.height() - 22) / 2 + 3;
    for (int y = top; y < top + 16; ++y)
        for (int x = item.left() + 3; x < item.left() + 19; ++x)
            if (colour_at(image, {x, y}) != background)
                return true;
    return false;
}

// Menu items carry their command as data and their icon from the builder:
// the style paints the icon, a ticked item without one gets the tick, and
// a ticked marker command tints its row with the marker's colour.
TEST(MenuStyle, ItemsShowTheirIconsAndTickedMarkerRowsTheirColour)
{
    QMenu menu;
    ui::style_menu(menu);
    const struct {
        const char* text;
        int command;
        int icon;
        bool checked;
        bool icon_painted;
        ui::colorref row;
    } rows[] = {
        {"Import", 40467, 24, false, true, ui::theme_color(16)},
        {"Refresh", 40183, 49, false, true, ui::theme_color(16)},
        {"Exit", 40549, -1, false, false, ui::theme_color(16)},
        {"Show duplicate markers in red", 40607, -1, true, true,
         ui::tint_for_command(40607, ui::add_to_channels(ui::theme_color(16), -32))},
        {"Show sidecar markers in green", 40608, -1, true, true,
         ui::tint_for_command(40608, ui::add_to_channels(ui::theme_color(16), -32))},
        {"Hide/Show Thumbnails", 40185, -1, true, true, ui::add_to_channels(ui::theme_color(16), -32)},
    };
    std::vector<QAction*> actions;
    for (const auto& row : rows) {
        QAction* action = menu.addAction(QString::fromUtf8(row.text));
        action->setData(row.command);
        action->setCheckable(row.checked);
        action->setChecked(row.checked);
        ui::set_menu_icon(*action, row.icon);
        actions.push_back(action);
    }
    menu.resize(menu.sizeHint());
    const QImage image = menu.grab().toImage();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].text);
        const QRect item = menu.actionGeometry(actions[i]);
        const ui::colorref row = colour_at(image, {item.right() - 4, item.top() + 2});
        EXPECT_EQ(row, rows[i].row) << std::hex << "row colour " << row << ", wanted " << rows[i].row;
        EXPECT_EQ(icon_cell_painted(image, item, rows[i].row), rows[i].icon_painted);
    }
    EXPECT_NE(ui::tint_for_command(40607, ui::theme_color(16)), ui::theme_color(16)) << "the red tint shows";
}

}  // namespace menu_painting
