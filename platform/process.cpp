// platform/process.cpp: detached program start through QProcess.
#include "platform/process.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <signal.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <thread>

// Programs are started here from an argument vector in two ways: handed to Qt and forgotten, or
// spawned and polled with waitpid until they end or the time runs out. A child that outlives its
// limit passes to a detached thread, which reaps it. The remaining functions replace the running
// program, install one handler for the stop signals and read the page size.
extern char** environ;

namespace platform {

io_result run_process(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv.front().empty())
        return io_result{EINVAL};
    QStringList arguments;
    for (auto it = argv.begin() + 1; it != argv.end(); ++it)
        arguments << QString::fromStdString(*it);
    if (!QProcess::startDetached(QString::fromStdString(argv.front()), arguments))
        return io_result{ENOENT};
    return io_result::success();
}

result<int> run_and_wait(const std::vector<std::string>& argv, int timeout_ms)
{
    if (argv.empty() || argv.front().empty())
        return result<int>::failure(EINVAL);
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawnp finds the end of the list by this null. The pointers before it borrow argv's
    // strings, which outlive the call.
    arguments.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, arguments.front(), nullptr, nullptr, arguments.data(), environ) != 0)
        return result<int>::failure(ENOENT, "cannot start " + argv.front());
    constexpr int step_ms = 20;
    // Counts the pauses asked for, not clock time: with timeout_ms 50 the child is looked at when
    // waited is 0, 20, 40 and 60, then left running. With 0 it is looked at once.
    for (int waited = 0;; waited += step_ms) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            return result<int>::failure(EINTR, argv.front() + " was ended by a signal");
        }
        if (done < 0 && errno != EINTR)
            return result<int>::failure(ECHILD);
        if (waited >= timeout_ms)
            break;
        const timespec pause{0, step_ms * 1'000'000L};
        ::nanosleep(&pause, nullptr);
    }
    // Still running: someone must reap it when it ends.
    std::thread([child] {
        // The thread holds its own copy of the process id, since the caller's variable is gone by
        // then.
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return result<int>::failure(ETIMEDOUT, argv.front() + " still runs");
}

void replace_process(const std::string& program, char** argv)
{
    ::execv(program.c_str(), argv);
}

void route_stop_signals(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int stop_signal : stop_signals)
        ::sigaction(stop_signal, &action, nullptr);
}

std::uint64_t memory_page_size()
{
    // sysconf gives -1 on failure, which unconverted would become a huge unsigned size.
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::uint64_t>(page) : 0;
}

}  // namespace platform
