// platform/threads.cpp: thread names, priorities and joining on Linux.
#include "platform/threads.h"

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t max_name_bytes = 15;
constexpr int lowest_nice = 10;

bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

void set_thread_name(const char* name)
{
    if (!name || !*name)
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

void join_all(std::vector<std::thread>& threads)
{
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
}

}  // namespace platform
