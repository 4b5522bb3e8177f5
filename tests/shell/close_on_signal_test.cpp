// Tests that the signals asking the program to end (a logout's SIGTERM,
// Ctrl+C's SIGINT, a closed terminal's SIGHUP) close the main window the
// normal way, which saves the settings and closes the database, rather
// than killing the process.
#include "shell/close_on_signal.h"

#include "support/event_pump.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

// The handler `signal_number` has now.
void (*handler_of(int signal_number))(int)
{
    struct sigaction now {};
    ::sigaction(signal_number, nullptr, &now);
    return now.sa_handler;
}

struct stop_signal_case {
    const char* name;
    int number;
};

class CloseOnSignal : public testing::TestWithParam<stop_signal_case> {};

TEST_P(CloseOnSignal, ClosesTheWindowTheNormalWay)
{
    const int number = GetParam().number;
    QWidget window;
    window.show();
    {
        const te::close_on_signal closer(window);
        // The default would end the process at once, saving nothing: the
        // test would die here rather than fail.
        ASSERT_NE(handler_of(number), SIG_DFL);
        ASSERT_NE(handler_of(number), SIG_IGN);
        ASSERT_EQ(std::raise(number), 0);
        EXPECT_TRUE(test_support::pump_until([&] { return !window.isVisible(); }, 5000))
            << "the window is still open";
    }
    EXPECT_EQ(handler_of(number), SIG_DFL) << "the default comes back with the closer";
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseOnSignal,
                         testing::Values(stop_signal_case{"Terminate", SIGTERM}, stop_signal_case{"Interrupt", SIGINT},
                                         stop_signal_case{"HangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
