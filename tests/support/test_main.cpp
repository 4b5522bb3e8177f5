// tests/support/test_main.cpp: the entry point of every test executable.
// Widget tests need a platform plugin but no display: default to Qt's
// offscreen platform unless the caller chose one.
//
// A test that runs longer than TSV_TEST_HANG_SECONDS (default 300) is taken
// to hang: a timer aimed at the thread that runs the tests interrupts it,
// and the process prints the test's name and where that thread stopped,
// then ends. Without it a hang shows only as the shard's time-out, with no
// word of where it was.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <execinfo.h>
#include <string>
#include <unistd.h>

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {

// The name of the running test, for the hang report (set before its timer
// is armed, so the handler reads a finished text).
char running_test[512];

// Prints the running test and the stack of the interrupted thread, then
// ends the process. Not async-signal-safe beyond write(): the process is
// past saving, and a report is worth the risk.
void report_hang(int)
{
    char line[640];
    const int length = std::snprintf(line, sizeof line, "\n[  HANG    ] %s ran past its time; where it was:\n",
                                     running_test);
    if (length > 0)
        (void)::write(STDOUT_FILENO, line, static_cast<std::size_t>(length));
    std::fflush(stdout);
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
    } else {
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDOUT_FILENO);
    }
    ::_exit(1);
}

// Arms a one-shot timer on the thread that runs the tests when each test
// starts, and disarms it when the test ends.
class hang_timer final : public testing::EmptyTestEventListener {
public:
    explicit hang_timer(int seconds) : m_seconds(seconds)
    {
        struct sigaction action {};
        action.sa_handler = report_hang;
        sigemptyset(&action.sa_mask);
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event._sigev_un._tid = ::gettid();
        m_armed = ::sigaction(SIGALRM, &action, nullptr) == 0
                  && ::timer_create(CLOCK_MONOTONIC, &event, &m_timer) == 0;
    }

    void OnTestStart(const testing::TestInfo& test) override
    {
        if (!m_armed)
            return;
        std::snprintf(running_test, sizeof running_test, "%s.%s", test.test_suite_name(), test.name());
        set(m_seconds);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        if (m_armed)
            set(0);
    }

private:
    void set(int seconds)
    {
        itimerspec when{};
        when.it_value.tv_sec = seconds;
        (void)::timer_settime(m_timer, 0, &when, nullptr);
    }

    int m_seconds;
    timer_t m_timer{};
    bool m_armed = false;
};

int hang_seconds()
{
    const char* text = std::getenv("TSV_TEST_HANG_SECONDS");
    const int seconds = text ? std::atoi(text) : 300;
    return seconds > 0 ? seconds : 300;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new hang_timer(hang_seconds()));
    return RUN_ALL_TESTS();
}
