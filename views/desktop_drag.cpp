/*
 * Runs a Qt drag to its end, translating the drop-effect bits into Qt's actions and the action
 * taken back into bits, then queues a made-up button release for the source window.
 */
#include "views/desktop_drag.h"

#include "views/view_events.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

namespace te {

int run_desktop_drag(QWidget& source, std::unique_ptr<QMimeData> data, int effects)
{
    auto* drag = new QDrag(&source);  // owned by `source`; deleted after the drop
    drag->setMimeData(data.release());
    const Qt::DropAction done = drag->exec(qt_drop_actions(effects), qt_drop_action(effects & drop_copy));
    post_button_release(source);
    return drop_effects_of(done);
}

void post_button_release(QWidget& window)
{
    const QPointF global = QCursor::pos();
    const QPointF local = window.mapFromGlobal(global);
    // Posted, not sent: the window handles it later from its event loop, and Qt deletes the event.
    QCoreApplication::postEvent(&window, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
}

}  // namespace te
