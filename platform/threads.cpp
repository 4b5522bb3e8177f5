// platform/threads.cpp: thread names, priorities, joining and the
// allocator's settings on Linux (glibc).
#include "platform/threads.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t max_name_bytes = 15;
constexpr int lowest_nice = 10;
// Blocks up to this size come from the heaps (a 1024 x 1024 picture of
// 32-bit pixels is 4 MB); freed space past this much at a heap's top is
// given back.
constexpr int heap_block_limit = 4 * 1024 * 1024;
constexpr int heap_keep_limit = 16 * 1024 * 1024;

bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

unsigned usable_cores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

void tune_allocator_for_workers()
{
    (void)::mallopt(M_MMAP_THRESHOLD, heap_block_limit);
    (void)::mallopt(M_TRIM_THRESHOLD, heap_keep_limit);
}

void set_thread_name(const char* name)
{
    if (!name || !*name || ::gettid() == ::getpid())
        return;
    std::string cut(name, ::strnlen(name, max_name_bytes + 1));
    if (cut.size() > max_name_bytes) {
        std::size_t size = max_name_bytes;
        while (size > 0 && is_continuation_byte(cut[size]))
            --size;
        cut.resize(size);
    }
    pthread_setname_np(pthread_self(), cut.c_str());
}

void set_lowest_priority()
{
    // On Linux the nice value belongs to each thread, addressed by its id.
    const id_t thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno != 0 || current >= lowest_nice)
        return;
    ::setpriority(PRIO_PROCESS, thread, lowest_nice);
}

void set_idle_priority()
{
    // Not nice 19: a process ends only once each of its threads has run to
    // its end, and on a busy machine a reader at nice 19 (a fifteenth of
    // nice 10's share) held the end of a closed program for seconds.
    set_lowest_priority();
    const id_t thread = static_cast<id_t>(::gettid());
    // ioprio_set(IOPRIO_WHO_PROCESS, this thread, IOPRIO_CLASS_IDLE << 13):
    // glibc has no wrapper for it.
    constexpr int who_process = 1;
    constexpr int class_idle = 3;
    constexpr int class_shift = 13;
    ::syscall(SYS_ioprio_set, who_process, static_cast<int>(thread), class_idle << class_shift);
}

void join_all(std::vector<std::thread>& threads)
{
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
}

// Linux needs no per-thread set-up: the scope begins and ends with nothing
// to do.
com_scope::com_scope() = default;

com_scope::~com_scope() = default;

}  // namespace platform
