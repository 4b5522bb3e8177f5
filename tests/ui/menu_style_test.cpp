// tests/ui/menu_style_test.cpp: menus in the program's style are wide
// enough for their texts in the font their items are painted with.
#include "render/resource_cache.h"
#include "ui/menu_style.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QMenu>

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
