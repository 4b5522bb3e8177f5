// Tests of the main frame (offscreen, no OpenGL): its window, its registry
// served by the event loop, the close path that joins every thread, the
// saved placement, and the idle rule.
#include "shell/app_frame.h"
#include "shell/idle_watch.h"

#include "platform/registry.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Calls `shown` with each dialog as it is shown.
class on_dialog_shown final : public QObject {
public:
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

class AppFrame : public testing::Test {
protected:
    AppFrame() { env.set("XDG_CONFIG_HOME", config.path().c_str()); }

    struct hooks final : te::frame_hooks {
        int layouts = 0;
        bool keep_open = false;
        void update_layout() override { ++layouts; }
        bool keep_open_for_unsaved_changes() override { return keep_open; }
        bool address(std::string& out) const override
        {
            out = "/home/u/Pictures";
            return true;
        }
    };

    test_support::temp_folder config;
    test_support::scoped_env env;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    hooks frame_hooks;
};

TEST_F(AppFrame, OpensTitledServesItsRegistryAndCloseJoinsEveryThread)
{
    platform::registry settings;
    te::app_frame frame(context, "/start", frame_hooks, &settings, /*use_opengl=*/false, false);
    EXPECT_EQ(frame.windowTitle(), "Tessavorin");
    EXPECT_EQ(frame.minimumSize(), QSize(640, 320));
    EXPECT_EQ(frame.start_argument(), "/start");
    frame.open();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_GE(frame.width(), 640);
    EXPECT_GT(frame.thread_count(), 0u);

    // A worker posts to the user-interface queue, which runs on this thread.
    context.events.database_ready.set();
    bool ran = false;
    frame.async_queue.enqueue([&] { frame.ui_queue.enqueue([&] { ran = true; }); });
    context.events.layout.set();
    while (!ran || frame_hooks.layouts == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    frame_hooks.keep_open = true;
    EXPECT_FALSE(frame.close()) << "unsaved changes kept: the window stays";
    EXPECT_FALSE(context.is_closing());

    frame_hooks.keep_open = false;
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(context.is_closing());
    EXPECT_TRUE(context.events.exit.try_wait());
    EXPECT_EQ(frame.thread_count(), 0u) << "every thread joined";
}

TEST_F(AppFrame, SavesItsPlacementAndAddressAndRestoresThemOnScreen)
{
    {
        platform::registry settings;
        te::app_frame frame(context, "", frame_hooks, &settings, false, false);
        frame.open();
        frame.setGeometry(100, 80, 700, 400);  // the offscreen screen is 800 × 600
        frame.close();
    }
    platform::registry settings;
    std::string address;
    EXPECT_TRUE(settings.read_string(nullptr, "Address", address));
    EXPECT_EQ(address, "/home/u/Pictures");

    te::app_context second{std::make_unique<platform::null_secret_backend>()};
    te::app_frame frame(second, "", frame_hooks, &settings, false, false);
    frame.open();
    EXPECT_EQ(frame.geometry(), QRect(100, 80, 700, 400));
}

TEST_F(AppFrame, AFatalErrorShowsItsDialogThenClosesTheWindow)
{
    te::app_frame frame(context, "", frame_hooks, nullptr, false, false);
    frame.open();
    frame.post_fatal_error("Thumbnail database cannot be opened.");
    // The dialog runs in the modal loop, which keeps serving the queue: a
    // task posted once the dialog shows reads and closes it.
    QString shown;
    on_dialog_shown watch([&](QWidget* dialog) {
        frame.ui_queue.enqueue([&shown, dialog] {
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                shown += label->text() + "|";
            dialog->close();
        });
    });
    while (frame.isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(shown, "Tessavorin ERROR|Tessavorin has a serious problem and cannot continue.|"
                     "Thumbnail database cannot be opened.|");
    EXPECT_TRUE(context.is_closing());
}

TEST(IdleWatch, RunsAfterInputBatchesButNotAfterPointerMoves)
{
    int runs = 0;
    bool allowed = true;
    te::idle_watch watch([&] { ++runs; }, [&] { return allowed; });
    QObject target;

    watch.about_to_wait();
    EXPECT_EQ(runs, 1) << "the first pause refreshes";

    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &move);
    QCoreApplication::sendEvent(&target, &move);
    watch.about_to_wait();
    EXPECT_EQ(runs, 1) << "moves only";

    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &move);
    QCoreApplication::sendEvent(&target, &key);
    watch.about_to_wait();
    EXPECT_EQ(runs, 2) << "a key press in the batch";

    QCoreApplication::sendEvent(&target, &key);
    allowed = false;
    watch.about_to_wait();
    allowed = true;
    watch.about_to_wait();
    EXPECT_EQ(runs, 2) << "not while closing; the flag is cleared anyway";
}

}  // namespace
