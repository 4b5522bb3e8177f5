// shell/indexing_thread.cpp: the indexing passes and their lock.
#include "shell/indexing_thread.h"

#include "foundation/error_log.h"
#include "foundation/known_folders.h"
#include "platform/threads.h"
#include "shell/workers.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace te {

namespace {

constexpr char lock_file_name[] = "Tessavorin.Indexing.lock";
constexpr int lock_poll_ms = 20;

void run_pass(app_context& context, indexing_work_i& work, indexing_lock& lock, int pass, int lock_timeout_ms)
{
    const scope_locked_inc running(context.jobs.running_jobs);
    const scope_locked_inc indexing(context.jobs.indexing_count);
    context.events.layout.set();
    work.index_folders(pass);
    if (lock.try_lock_for(lock_timeout_ms)) {
        work.scan_pending(pass);
        lock.unlock();
    }
    context.events.refresh.set();
}

}  // namespace

std::string indexing_lock::default_path()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + "/" + lock_file_name;
    return known_folders::app_data().str() + "/" + lock_file_name;
}

indexing_lock::indexing_lock(std::string path) : m_path(std::move(path)) {}

indexing_lock::~indexing_lock()
{
    unlock();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool indexing_lock::try_lock_for(int timeout_ms)
{
    if (m_held)
        return true;
    if (m_fd < 0)
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return false;
    // flock has no timed wait: poll until the time is spent.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            return m_held = true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(lock_poll_ms));
    }
}

void indexing_lock::unlock()
{
    if (!m_held)
        return;
    ::flock(m_fd, LOCK_UN);
    m_held = false;
}

void start_indexing(app_context& context, indexing_work_i& work, indexing_lock& lock, int lock_timeout_ms)
{
    try {
        platform::set_idle_priority();
        global_events& events = context.events;
        if (!wait_unless_exit(events.database_ready, events))
            return;
        events.indexing_request.set();  // the first pass needs no request
        int pass = 0;
        while (!context.is_closing() && wait_unless_exit(events.indexing_request, events))
            run_pass(context, work, lock, ++pass, lock_timeout_ms);
    } catch (const std::exception& error) {
        log_exception(start_indexing_place, error);
    }
}

}  // namespace te
