// web/transfer_stop.cpp: the thread's stop token.
#include "web/transfer_stop.h"

#include <utility>

namespace te {

namespace {

// Keeps one stop token for each thread; a scope swaps its own in and puts the earlier one back, so
// nested scopes must end in reverse order on the thread that made them.
thread_local std::stop_token thread_stop;

}  // namespace

transfer_stop_scope::transfer_stop_scope(std::stop_token stop) : m_before(std::exchange(thread_stop, std::move(stop)))
{
}

transfer_stop_scope::~transfer_stop_scope()
{
    thread_stop = std::move(m_before);
}

std::stop_token thread_transfer_stop()
{
    return thread_stop;
}

bool is_transfer_stopped(const std::stop_token& own)
{
    return own.stop_requested() || thread_stop.stop_requested();
}

}  // namespace te
