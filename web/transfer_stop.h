// web/transfer_stop.h: the stop that every network transfer of a thread
// obeys besides its own.
//
// A worker of the run serves with the run's closing token in scope
// (transfer_stop_scope, set by the shell's worker threads): every request,
// download, listing page and SMTP exchange that thread makes then ends
// within about a second of the run closing, failing as stopped, so the
// program's exit never waits for a server. A transfer's own stop (a user's
// Cancel, fetch_options::stop) is obeyed as well.
//
// is_transfer_stopped() is cheap (an atomic read), for progress callbacks
// and wait loops. Thread-local: a scope affects only the thread that made
// it.
#pragma once

#include <stop_token>

namespace te {

// Puts `stop` in force for the transfers of the calling thread while the
// scope lives; the one before comes back when it ends. Scopes nest.
class transfer_stop_scope {
public:
    explicit transfer_stop_scope(std::stop_token stop);
    ~transfer_stop_scope();
    transfer_stop_scope(const transfer_stop_scope&) = delete;
    transfer_stop_scope& operator=(const transfer_stop_scope&) = delete;

private:
    std::stop_token m_before;
};

// The stop in force for the calling thread's transfers; one that never
// stops outside every scope.
std::stop_token thread_transfer_stop();

// True when the calling thread's stop or `own` was requested.
bool is_transfer_stopped(const std::stop_token& own);

}  // namespace te
