// tests/support/dialog_watch.h: hears every dialog that the program shows
// while the watch lives, so a test can read and close a modal dialog from
// inside the loop that runs it. Needs a QCoreApplication.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace test_support {

class on_dialog_shown final : public QObject {
public:
    // Calls `shown` with each dialog as it is shown.
    explicit on_dialog_shown(std::function<void(QWidget*)> shown) : m_shown(std::move(shown))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~on_dialog_shown() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched))
            m_shown(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget*)> m_shown;
};

}  // namespace test_support
