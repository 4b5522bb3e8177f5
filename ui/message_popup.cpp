// ui/message_popup.cpp: the pop-up dialog and the message box.
#include "ui/message_popup.h"

#include "render/icon_numbers.h"
#include "ui/busy.h"
#include "ui/close.h"
#include "ui/help.h"
#include "ui/host_layout.h"
#include "ui/label.h"
#include "ui/modal_loop.h"
#include "ui/title.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace ui {

namespace {

constexpr int message_width = 360;

pix::recti to_recti(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

messge_popup::messge_popup(const te::app_context& context, QWidget* main_window)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_context(context), m_main_window(main_window),
      m_host(new control_host(this))
{
    // Not a Qt child of the main window: disabling the main window would
    // disable its children too. It stays above it as a transient window.
    if (main_window && main_window->windowHandle()) {
        create();
        windowHandle()->setTransientParent(main_window->windowHandle());
    }
    setObjectName(QStringLiteral("TSVR_POPUP"));
    m_host->set_popup(true);
    m_host->set_refit([this] { fit_and_centre(width() > 1 ? width() : m_host->client_width()); });
    qApp->installEventFilter(this);
    if (m_main_window)
        m_main_window->setEnabled(false);
}

messge_popup::~messge_popup()
{
    qApp->removeEventFilter(this);
    if (m_main_window) {
        m_main_window->setEnabled(true);
        m_main_window->activateWindow();
        // The keyboard goes back to the drawing window (the render window).
        auto* drawing = m_main_window->findChild<QWidget*>(QStringLiteral("TSVR_RENDER"));
        (drawing ? drawing : m_main_window.data())->setFocus(Qt::OtherFocusReason);
    }
}

void messge_popup::show_controls(const control_list& controls, int width)
{
    m_host->set_refit({});
    m_host->show_controls(controls, width);
    fit_and_centre(width);
    m_host->set_refit([this] { fit_and_centre(this->width()); });
}

void messge_popup::fit_and_centre(int width)
{
    for (int pass = 0; pass < 2; ++pass) {
        const pix::sizei size{width, m_host->content_height() + 4};
        // The main window's monitor while it is shown, else the pop-up's own.
        const bool main_usable = m_main_window && m_main_window->isVisible() && !m_main_window->isMinimized();
        QScreen* screen = main_usable ? m_main_window->screen() : this->screen();
        const pix::recti work = screen ? to_recti(screen->availableGeometry()) : pix::recti{};
        const pix::recti reference = main_usable ? to_recti(m_main_window->frameGeometry()) : work;
        const pix::recti r = screen ? popup_rect(size, reference, work) : pix::recti{0, 0, size.cx, size.cy};
        setGeometry(r.left, r.top, r.width(), r.height());
        m_host->setGeometry(0, 0, r.width(), r.height());
        show();
    }
}

int messge_popup::run_modal()
{
    m_host->reset_close();
    if (!isVisible())
        show();
    modal_loop_of(m_context).run(m_host->close_event());
    return m_host->result();
}

void messge_popup::show_message(int icon, const std::string& title, const std::string& message)
{
    show_controls({std::make_shared<Title>(*m_host, icon, title), std::make_shared<Help>(*m_host, message),
                   std::make_shared<Close>(*m_host)},
                  message_width);
    run_modal();
}

void messge_popup::show_busy(int icon, const std::string& text)
{
    show_controls({std::make_shared<Busy>(*m_host, icon, text)}, message_width);
}

void messge_popup::show_cancellable(int icon, const std::string& title, const std::string& text,
                                    std::function<void()> cancel, int width)
{
    show_controls({std::make_shared<Title>(*m_host, icon, title), std::make_shared<Help>(*m_host, text),
                   std::make_shared<Close>(*m_host, std::move(cancel), "&Cancel")},
                  width);
}

void messge_popup::follow_pointer(QObject* watched, const QSinglePointEvent& pointer)
{
    QWindow* window = windowHandle();
    if (!window)
        return;
    QPointF mapped;
    if (watched == window)
        mapped = window->mapToGlobal(pointer.position());
    else if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == this)
        mapped = widget->mapToGlobal(pointer.position());
    else
        return;
    const QPoint error = pointer.globalPosition().toPoint() - mapped.toPoint();
    if (!error.isNull())
        window->setPosition(window->position() + error);
}

bool messge_popup::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Enter:
        // An Enter sent by the program itself may carry no point.
        if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event))
            follow_pointer(watched, *pointer);
        return false;
    default:
        break;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    // A key travels up the parents through every filter; it is seen once,
    // at the widget with the focus.
    if (!widget || widget != (focus ? focus : this) || (widget != this && !isAncestorOf(widget)))
        return false;
    return m_host->dispatch_key(static_cast<const QKeyEvent&>(*event));
}

void messge_popup::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_host->command(id_cancel, command_clicked);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused command button is clicked; a focused check box or radio
        // button is not toggled: Enter confirms, as the user expects.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && !button->isCheckable()) {
            button->click();
            return;
        }
        m_host->command(id_ok, command_clicked);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void messge_popup::closeEvent(QCloseEvent* event)
{
    m_host->close_dialog();
    // The user's close (through the window manager) only ends the dialog:
    // its owner destroys the pop-up. The application closes every window
    // when it quits (after its main window closed): refused, that close
    // would cancel the quit and the program would run on without a window.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
}

void messge_popup::reject()
{
    m_host->command(id_cancel, command_clicked);
}

void messge_popup::mousePressEvent(QMouseEvent* event)
{
    m_drag_from = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void messge_popup::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_drag_from);
}

void message_box(const te::app_context& context, QWidget* main_window, const std::string& title,
                 const std::string& message)
{
    messge_popup popup(context, main_window);
    control_host& host = popup.host();
    popup.show_controls({std::make_shared<Title>(host, te::icon::program, title), std::make_shared<Label>(host, message, 0),
                         std::make_shared<Close>(host)},
                        message_width);
    popup.run_modal();
    host.set_controls({});
}

}  // namespace ui
