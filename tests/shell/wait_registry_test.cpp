// Tests of the wait registry and the modal loop: events are served in table
// order through the Qt event loop, a signal during a reaction gives exactly
// one more run, and a nested modal loop keeps serving the registry until its
// close event.
#include "shell/run_modal_loop.h"
#include "shell/wait_registry.h"
#include "ui/close.h"
#include "ui/message_popup.h"

#include "foundation/app_context.h"
#include "foundation/task_queue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>

namespace {

// Runs the event loop until `done` is true (each round waits for the next
// event, so no time is spent spinning).
template <typename Predicate>
void process_until(Predicate done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

class WaitRegistry : public testing::Test {
protected:
    te::wait_registry::reaction record(const char* name)
    {
        return [this, name] { order += name; };
    }

    platform::event a, b, c;
    std::string order;
    te::wait_registry registry;
};

TEST_F(WaitRegistry, ServesSetEventsInTableOrderThroughTheEventLoop)
{
    registry.assign({{&a, record("a")}, {&b, record("b")}, {&c, record("c")}});
    c.set();
    b.set();
    a.set();
    process_until([&] { return order.size() == 3; });
    EXPECT_EQ(order, "abc");

    // A reaction that sets an earlier entry: the scan starts from the top.
    registry.assign({{&a, record("a")}, {&b, [&] { order += "b"; a.set(); }}, {&c, record("c")}});
    order.clear();
    c.set();
    b.set();
    registry.serve();
    EXPECT_EQ(order, "bac");
}

TEST_F(WaitRegistry, ASignalDuringItsReactionGivesExactlyOneMoreRun)
{
    int runs = 0;
    registry.assign({{&a, [&] {
                          if (++runs == 1) {
                              a.set();
                              a.set();
                              a.set();
                          }
                      }}});
    a.set();
    registry.serve();
    EXPECT_EQ(runs, 2);
    registry.serve();
    EXPECT_EQ(runs, 2) << "nothing left set";
}

TEST_F(WaitRegistry, AReactionMayReplaceTheTableAndLatchedEventsAreRefused)
{
    registry.assign({{&a, [&] {
                          order += "a";
                          registry.assign({{&b, record("b")}});
                      }}});
    a.set();
    b.set();
    process_until([&] { return order == "ab"; });
    EXPECT_EQ(registry.size(), 1u);

    platform::event latched{platform::reset_mode::manual};
    EXPECT_THROW(registry.assign({{&latched, record("x")}}), std::invalid_argument);
}

class ModalLoop : public testing::Test {
protected:
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    platform::task_queue ui_queue{context.closing_token()};
    te::wait_registry registry;
    platform::event close_event;
    std::string trace;
};

TEST_F(ModalLoop, KeepsServingTheUserInterfaceQueueAndEndsOnItsCloseEvent)
{
    registry.assign({{&ui_queue.wake_event(), [&] { ui_queue.run(); }}});
    // A dialog runs from a task of the queue; tasks posted while it is open
    // still run, and the last one closes it.
    ui_queue.enqueue([&] {
        trace += "open,";
        ui_queue.enqueue([&] {
            trace += "task,";
            ui_queue.enqueue([&] {
                trace += "close,";
                close_event.set();
            });
        });
        te::run_modal_loop(context, close_event);
        trace += "closed";
    });
    process_until([&] { return trace.ends_with("closed"); });
    EXPECT_EQ(trace, "open,task,close,closed");
    EXPECT_FALSE(close_event.try_wait()) << "the loop took its automatic close event";
}

TEST_F(ModalLoop, EndsWhenTheRunExitsAndDoesNotStartOnceClosing)
{
    registry.assign({{&ui_queue.wake_event(), [&] { ui_queue.run(); }}});
    ui_queue.enqueue([&] { context.events.exit.set(); });
    te::run_modal_loop(context, close_event);  // returns only through the exit event
    EXPECT_TRUE(context.events.exit.try_wait());

    context.begin_closing();
    context.events.exit.reset();
    close_event.set();
    te::run_modal_loop(context, close_event);  // returns at once
    EXPECT_TRUE(close_event.try_wait()) << "a closing run starts no loop, which would take the close event";
}

TEST_F(ModalLoop, PopUpsWaitInItAndEndWithoutAResultWhenTheRunExits)
{
    registry.assign({{&ui_queue.wake_event(), [&] { ui_queue.run(); }}});
    te::dialog_modal_loop loop(context);
    const ui::modal_loop_scope installed(context, loop);
    ui::messge_popup popup(context);
    popup.show_controls({std::make_shared<ui::Close>(popup.host())}, 360);
    ui_queue.enqueue([&] { context.events.exit.set(); });
    EXPECT_EQ(popup.run_modal(), ui::result_open) << "a task of the queue ran while the dialog was open";
}

}  // namespace
