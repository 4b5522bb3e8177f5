// ui/message_popup.h: the pop-up dialog every dialog of the program is
// made of, and the program's own message box. A pop-up is a frameless
// QDialog holding one dialog host; while it lives the main window is
// disabled, and when it goes the main window is enabled again and its
// drawing window (object name "TSVR_RENDER", else the main window itself)
// gets the focus back. It is as tall as its content plus 4 and centred on the main
// window (on the work area when the main window is hidden or minimised),
// kept inside the work area. Escape closes it with result 2; Enter clicks
// the focused push button (never a check box or radio button, which it
// leaves as they are), else closes it with result 1; key handlers of
// the controls see every key first. User-interface thread only.
#pragma once

#include "ui/control_host.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <string>

namespace te {
class app_context;
}

class QSinglePointEvent;

namespace ui {

// The class keeps the program's name for it (without the a of message).
class messge_popup : public QDialog {
public:
    // A pop-up of the run `context` (which outlives it) that disables
    // `main_window` (may be null) until it goes.
    explicit messge_popup(const te::app_context& context, QWidget* main_window = nullptr);
    ~messge_popup() override;

    control_host& host() { return *m_host; }
    // Fills the pop-up at `width` and fits and centres it.
    void show_controls(const control_list& controls, int width);
    // Runs the context's modal loop (ui/modal_loop.h) until a button or the
    // window manager closes the pop-up, or the loop's owner ends it (the
    // program exits); returns the result (1 confirmed, 2 cancelled, 3
    // aborted, -1 closed without a button).
    int run_modal();
    // Sizes the pop-up to the content height plus 4 at `width` and places
    // it (twice: the first resize can change the content height).
    void fit_and_centre(int width);

    // A title with `icon`, `message` and a Close, then the modal run.
    void show_message(int icon, const std::string& title, const std::string& message);
    // One busy display with `icon` and `text`; does not wait.
    void show_busy(int icon, const std::string& text);
    // A title, `text` and a "&Cancel" that runs `cancel`, at `width`; does
    // not wait.
    void show_cancellable(int icon, const std::string& title, const std::string& text,
                          std::function<void()> cancel, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The window manager frames the pop-up after it is shown, and the
    // toolkit can keep the place its window had before (the screen's
    // corner) while the pop-up stands elsewhere; lists and menus of its
    // controls would then open far from them. A press, a pointer move or
    // the pointer's entry on the pop-up's window or a widget inside it
    // (`watched`, else nothing happens) carries the window system's screen
    // point: where it disagrees with the mapped local point, the window's
    // recorded place is set to the true one. The pop-up does not move: the
    // window system already holds it there.
    void follow_pointer(QObject* watched, const QSinglePointEvent& pointer);

    const te::app_context& m_context;
    QPointer<QWidget> m_main_window;
    control_host* m_host;
    QPoint m_drag_from;
};

// The program's message box: a title with icon 7, `message` and a Close at
// width 360 over `main_window`, waiting in the loop of `context`; returns
// once it is closed, with the main window enabled.
void message_box(const te::app_context& context, QWidget* main_window, const std::string& title,
                 const std::string& message);

}  // namespace ui
