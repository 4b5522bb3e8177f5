// views/popup_command_menu.cpp: menus built as they open.
#include "views/popup_command_menu.h"

#include "ui/menu_style.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>

namespace te {

QPoint popup_position(QSize size, const QRect& anchor, bool right_align, const QRect& screen)
{
    // QRect::right() is the last pixel inside, hence the + 1. An anchor at 100 that is 30 wide has
    // right() 129, so a right-aligned menu of width 80 starts at 130 - 80 = 50.
    int x = right_align ? anchor.right() + 1 - size.width() : anchor.left();
    int y = anchor.bottom() + 1;
    // Goes above only when it does not fit below and does fit above; when neither side has room it
    // stays below.
    if (y + size.height() > screen.bottom() + 1 && anchor.top() - size.height() >= screen.top())
        y = anchor.top() - size.height();
    // The left limit is applied last, so a menu wider than the screen keeps its left edge visible.
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - size.width()));
    return {x, y};
}

void popup_command_menu::add_action(std::string text, std::function<void()> action, bool enabled)
{
    const int id = m_next_id++;
    m_actions[id] = std::move(action);
    m_entries.push_back({id, std::move(text), false, enabled});
}

void popup_command_menu::add_separator()
{
    // The empty text is what makes make_menu draw a separator, and the empty function is what
    // makes run() refuse its id.
    add_action({}, {}, true);
}

void popup_command_menu::add_command(std::string text, popup_commands_i& commands, int id)
{
    // Commands share this map with the free actions, so a command id must stay clear of those
    // counted up from first_action_id.
    m_actions[id] = [&commands, id] { (void)commands.invoke(id); };
    m_entries.push_back({id, std::move(text), commands.checked(id), commands.enabled(id), commands.icon(id)});
}

bool popup_command_menu::run(int id)
{
    const auto found = m_actions.find(id);
    if (found == m_actions.end() || !found->second)
        return false;
    const std::function<void()> action = found->second;  // the action may build a new menu
    action();
    return true;
}

std::unique_ptr<QMenu> popup_command_menu::make_menu(QWidget* parent) const
{
    auto menu = std::make_unique<QMenu>(parent);
    ui::style_menu(*menu);
    for (const entry& item : m_entries) {
        if (item.text.empty()) {
            menu->addSeparator();
            continue;
        }
        QString text = QString::fromStdString(item.text);
        // Qt reads a single '&' as a shortcut mark, so "Cut & Paste" is passed as "Cut && Paste".
        text.replace('&', "&&");
        QAction* action = menu->addAction(text);
        action->setData(item.id);
        action->setEnabled(item.enabled);
        // Only a checked entry is made checkable, so an unchecked one shows no empty box.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        ui::set_menu_icon(*action, item.icon);
    }
    return menu;
}

int popup_command_menu::show(QWidget* parent, const QRect& r, bool right_align)
{
    const std::unique_ptr<QMenu> menu = make_menu(parent);
    const QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen the area is menu-sized at the button's corner; popup_position then finds
    // no room above and opens the menu below, at the button's left.
    const QRect area = screen ? screen->availableGeometry() : QRect(r.topLeft(), menu->sizeHint());
    // Blocks until the menu closes and gives null when it is dismissed, which becomes id 0.
    const QAction* chosen = menu->exec(popup_position(menu->sizeHint(), r, right_align, area));
    const int id = chosen ? chosen->data().toInt() : 0;
    if (id != 0)
        (void)run(id);
    return id;
}

}  // namespace te
