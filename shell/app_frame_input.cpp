// shell/app_frame_input.cpp: what reaches the main window from the user and
// the desktop: keys, context menus, presses on its bare background, the
// mount table's and the screen's changes.
#include "shell/app_frame.h"

#include "foundation/error_log.h"
#include "platform/mount_watcher.h"
#include "platform/virtual_keys.h"
#include "render/menu_ids.h"
#include "render/render_window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QWindow>

namespace te {

namespace {

constexpr char context_place[] = "long __thiscall app_frame::on_context_menu(struct tagPOINT)";

// Whether `key` is Ctrl+Q or Ctrl+W, the keys that quit the program and close
// its window from anywhere in it.
bool is_window_key(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    return modifiers == Qt::ControlModifier && (key.key() == Qt::Key_Q || key.key() == Qt::Key_W);
}

// Whether `widget` is a text field or the viewport of a multi-line one:
// such a widget opens its own context menu (the spelling suggestions).
bool is_text_field(const QWidget* widget)
{
    const auto text = [](const QWidget* w) {
        return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
               qobject_cast<const QTextEdit*>(w);
    };
    return text(widget) || text(widget->parentWidget());
}

}  // namespace

bool app_frame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        wake_timers();
        // While a pop-up has disabled the frame its keys are the pop-up's,
        // also when the window system left the keyboard on the frame.
        if (!isEnabled())
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != this && !isAncestorOf(widget)))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Quit and close work wherever the keyboard is, as in every program
        // of the desktop; other keys typed into a text field are its own.
        const QWidget* focus = QApplication::focusWidget();
        if (is_window_key(*key))
            return (!focus || focus == widget) && m_delegate.on_key(key->key(), static_cast<int>(key->modifiers()));
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget))
            return false;
        if (m_delegate.on_special_key(platform::virtual_key(key->key())))
            return true;
        // The view and the accelerators see a key once: as it reaches the
        // focus widget, not again as it travels up to its parents.
        if (focus && focus != widget)
            return false;
        return m_delegate.on_key(key->key(), static_cast<int>(key->modifiers()));
    }
    case QEvent::ContextMenu: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this || !isEnabled() || is_text_field(widget))
            return false;
        on_context_menu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    case QEvent::MouseMove:
        wake_timers();
        note_pointer_input(*event);
        m_balloon.pointer_moved();
        return false;
    case QEvent::Enter:
    case QEvent::Leave:
        wake_timers();
        m_balloon.pointer_moved();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        wake_timers();
        note_pointer_input(*event);
        return false;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Show:
    case QEvent::Resize:
        wake_timers();
        return false;
    default: return false;
    }
}

void app_frame::watch_mounts()
{
    m_mounts = std::make_unique<platform::mount_watcher>();
    if (m_mounts->handle() < 0)
        return;
    m_mount_notices = new QSocketNotifier(m_mounts->handle(), QSocketNotifier::Exception, this);
    QObject::connect(m_mount_notices, &QSocketNotifier::activated, this, [this] {
        if (m_opened && !m_shut_down)
            m_delegate.devices_changed();
    });
}

void app_frame::follow_screen(QScreen* screen)
{
    QObject::disconnect(m_screen_scale);
    if (!screen)
        return;
    m_screen_scale = QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] {
        if (m_opened && !m_shut_down)
            m_delegate.desktop_changed();
    });
}

bool app_frame::event(QEvent* event)
{
    // A dialog of the toolkit's own (a file chooser, the print dialog)
    // holds the window: the balloon explained what is now behind it.
    if (event->type() == QEvent::WindowBlocked)
        m_balloon.hide();
    return QWidget::event(event);
}

void app_frame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        if (m_opened && !m_shut_down)
            m_delegate.desktop_changed();
        break;
    case QEvent::EnabledChange:
        // A pop-up disables the window while it lives: a balloon shown
        // before it opened would stay, unchanging, beside it (no lookup
        // runs while the window is disabled).
        if (!isEnabled())
            m_balloon.hide();
        // The next tick dims the window under the pop-up, or lights it again.
        wake_timers();
        break;
    default: break;
    }
}

void app_frame::mousePressEvent(QMouseEvent* event)
{
    // A press a child left unhandled also arrives here: only a press on the
    // frame's own background moves the window.
    if (event->button() != Qt::LeftButton || !windowHandle() || isFullScreen() ||
        childAt(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    ++m_moves_asked;
    (void)windowHandle()->startSystemMove();  // false where the window system moves no windows for programs
    event->accept();
}

void app_frame::on_context_menu(QPoint global)
{
    try {
        m_balloon.hide();
        int menu = menu_id::bar;
        QWidget* under = QApplication::widgetAt(global);
        if (under && (under == m_render || m_render->isAncestorOf(under))) {
            menu = m_delegate.context_menu_id(m_render->mapFromGlobal(global));
            if (menu == 0)
                return;
        }
        m_delegate.show_context_menu(menu, global, this);
        m_delegate.update_toolbar();
    } catch (const std::exception& error) {
        log_exception(context_place, error);
    }
}

}  // namespace te
