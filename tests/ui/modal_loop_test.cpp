// tests/ui/modal_loop_test.cpp: pop-ups wait in the installed modal loop on
// their host's close event; without one, in the local loop.
#include "foundation/app_context.h"
#include "platform/event.h"
#include "ui/close.h"
#include "ui/message_popup.h"
#include "ui/modal_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace {

// A loop that clicks OK on `host` instead of waiting, and notes what it saw.
class clicking_loop final : public ui::modal_loop_i {
public:
    explicit clicking_loop(ui::control_host& host) : m_host(host) {}
    void run(platform::event& close_event) override
    {
        waited_on = &close_event;
        set_before = close_event.try_wait();
        m_host.command(ui::id_ok, ui::command_clicked);
        set_after = close_event.try_wait();
    }

    platform::event* waited_on = nullptr;
    bool set_before = true;
    bool set_after = false;

private:
    ui::control_host& m_host;
};

TEST(ModalLoop, PopUpsRunTheirContextsLoopOnTheirCloseEvent)
{
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::app_context other_run{std::make_unique<platform::null_secret_backend>()};
    ui::messge_popup popup(context);
    popup.show_controls({std::make_shared<ui::Close>(popup.host())}, 360);
    clicking_loop loop(popup.host());
    {
        const ui::modal_loop_scope installed(context, loop);
        EXPECT_EQ(&ui::modal_loop_of(context), &loop);
        EXPECT_NE(&ui::modal_loop_of(other_run), &loop) << "another run's pop-ups keep their own loop";
        EXPECT_EQ(popup.run_modal(), ui::id_ok);
    }
    EXPECT_EQ(loop.waited_on, &popup.host().close_event());
    EXPECT_FALSE(loop.set_before) << "the run starts with the close event reset";
    EXPECT_TRUE(loop.set_after) << "a closing button sets it, and it stays set";
    EXPECT_NE(&ui::modal_loop_of(context), &loop) << "the scope puts the local loop back";
}

TEST(ModalLoop, LocalLoopEndsOnTheEventAndNotBefore)
{
    platform::event close_event(platform::reset_mode::automatic);
    close_event.set();
    ui::local_modal_loop loop;
    loop.run(close_event);  // set already: returns at once and takes it
    EXPECT_FALSE(close_event.try_wait());

    platform::event exit_event(platform::reset_mode::manual);
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    QTimer::singleShot(0, [&] { exit_event.set(); });
    ui::run_until_set(close_event, &exit_event);
    EXPECT_TRUE(ticked) << "events were served until the exit event";
    EXPECT_TRUE(exit_event.try_wait()) << "the exit event stays set";
}

// The window manager closes the main window while a dialog waits over it
// (the window's close box, or Alt+F4 on it): the application's loop ends,
// and with it the dialog's nested loop, so the program exits instead of
// running on without a window.
TEST(ModalLoop, ClosingTheMainWindowWhileAPopUpWaitsEndsTheApplication)
{
    const te::app_context context{std::make_unique<platform::null_secret_backend>()};
    QWidget main_window;
    main_window.show();
    bool popup_returned = false;
    int popup_result = 0;
    QTimer::singleShot(0, [&] {
        ui::messge_popup popup(context, &main_window);
        popup.show_controls({std::make_shared<ui::Close>(popup.host())}, 360);
        QTimer::singleShot(0, [&] { main_window.close(); });
        popup_result = popup.run_modal();  // the real nested loop
        popup_returned = true;
    });
    QTimer never_ending;  // only a loop that does not end meets it
    never_ending.setSingleShot(true);
    QObject::connect(&never_ending, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    never_ending.start(60'000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the application's loop ends with the main window";
    EXPECT_TRUE(popup_returned);
    EXPECT_EQ(popup_result, ui::result_open) << "the dialog ends as closed, not confirmed";
}

}  // namespace
