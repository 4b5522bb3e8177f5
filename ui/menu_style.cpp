// ui/menu_style.cpp: popup menus in the program's colours.
#include "ui/menu_style.h"

#include "render/button_painting.h"
#include "render/colors.h"
#include "render/resource_cache.h"
#include "render/theme_colors.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace ui {

namespace {

constexpr int frame_thickness = 3;  // the dialog frame of the menu window
constexpr int item_height = 22;
constexpr int separator_height = 7;
constexpr int text_margins = 25 + 22;  // tick column at the left, room after the keys
constexpr char icon_property[] = "tsv_menu_icon";

QColor darker_by_16(colorref c)
{
    const QColor q = qcolor_from_colorref(c);
    return QColor(std::max(q.red() - 16, 0), std::max(q.green() - 16, 0), std::max(q.blue() - 16, 0));
}

// `text` without its mnemonic marks ("&&" stays one '&').
std::string without_mnemonics(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out.toStdString();
}

// The width the item's text takes in the font draw_menu_item paints it
// with: its command text, and its keys after the tab. Qt measures the item
// in the menu's own font, which may be narrower, and the last letters
// would then be cut off.
int painted_text_width(const QStyleOptionMenuItem& item)
{
    const QFontMetrics metrics(get_font(0));
    const QString text = QString::fromStdString(without_mnemonics(item.text));
    const qsizetype tab = text.indexOf('\t');
    if (tab < 0)
        return metrics.horizontalAdvance(text);
    return metrics.horizontalAdvance(text.left(tab)) + metrics.horizontalAdvance(text.mid(tab + 1));
}

// The action `item` paints in `widget` (a menu); null when there is none.
const QAction* painted_action(const QStyleOptionMenuItem& item, const QWidget* widget)
{
    const auto* menu = qobject_cast<const QMenu*>(widget);
    return menu ? menu->actionAt(item.rect.center()) : nullptr;
}

// The look of `item`: its states, its text without mnemonics, and the
// command id and icon of its action.
menu_item look_of(const QStyleOptionMenuItem& item, const QWidget* widget)
{
    menu_item look;
    look.separator = item.menuItemType == QStyleOptionMenuItem::Separator;
    look.greyed = !(item.state & QStyle::State_Enabled);
    look.selected = (item.state & QStyle::State_Selected) && !look.greyed;
    look.checked = item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked;
    look.text = without_mnemonics(item.text);
    if (const QAction* action = painted_action(item, widget)) {
        look.command = action->data().toInt();
        look.icon = menu_icon(*action);
    }
    return look;
}

class program_menu_style final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_PanelMenu && element != PE_FrameMenu) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QRect r = option->rect;
        painter->fillRect(r, darker_by_16(theme_color(16)));
        painter->fillRect(r.adjusted(frame_thickness, frame_thickness, -frame_thickness, -frame_thickness),
                          qcolor_from_colorref(theme_color(16)));
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, qcolor_from_colorref(theme_color(16)));
            return;
        }
        if (element != CE_MenuItem || !item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QRect q = item->rect;
        const pix::recti r{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
        draw_menu_item(*painter, r, look_of(*item, widget));
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
            QStyleOption arrow(*option);
            arrow.rect = QRect(q.right() - 16, q.top() + (q.height() - 10) / 2, 10, 10);
            painter->save();
            painter->setPen(qcolor_from_colorref(theme_color(14)));
            QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
            painter->restore();
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize out = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !item)
            return out;
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {out.width(), separator_height};
        return {std::max(size.width(), painted_text_width(*item)) + text_margins + (item->text.contains('\t') ? 24 : 0),
                std::max(out.height(), item_height)};
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_MenuPanelWidth)
            return frame_thickness;
        if (metric == PM_MenuHMargin || metric == PM_MenuVMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

QStyle* menu_style()
{
    static program_menu_style* const style = [] {
        auto* made = new program_menu_style;  // lives for the run, as Qt's own styles do
        return made;
    }();
    return style;
}

void style_menu(QMenu& menu)
{
    menu.setStyle(menu_style());
}

void set_menu_icon(QAction& action, int icon)
{
    action.setProperty(icon_property, icon);
}

int menu_icon(const QAction& action)
{
    const QVariant icon = action.property(icon_property);
    return icon.isValid() ? icon.toInt() : -1;
}

}  // namespace ui
