// platform/read_write_lock.cpp: a glibc writer-preferring pthread rwlock.
#include "platform/read_write_lock.h"

#include <system_error>

namespace platform {

namespace {

// The pthread calls return their error number instead of setting errno, and this turns a non-zero
// one into an exception. Initialisation and the blocking calls go through it, while the try calls
// turn every failure into false.
void check(int result, const char* what)
{
    if (result != 0)
        throw std::system_error(result, std::generic_category(), what);
}

}  // namespace

read_write_lock::read_write_lock()
{
    pthread_rwlockattr_t attributes;
    check(pthread_rwlockattr_init(&attributes), "pthread_rwlockattr_init");
    // Under glibc's default kind new readers pass a waiting writer; this kind makes them queue, at
    // the price of recursive read holds.
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    const int result = pthread_rwlock_init(&m_lock, &attributes);
    pthread_rwlockattr_destroy(&attributes);
    // Looked at only after the attributes are destroyed, so that a throw does not skip that.
    check(result, "pthread_rwlock_init");
}

read_write_lock::~read_write_lock()
{
    pthread_rwlock_destroy(&m_lock);
}

void read_write_lock::lock()
{
    // A thread that already holds the lock exclusively gets EDEADLK from glibc, thrown here.
    check(pthread_rwlock_wrlock(&m_lock), "pthread_rwlock_wrlock");
}

bool read_write_lock::try_lock()
{
    return pthread_rwlock_trywrlock(&m_lock) == 0;
}

void read_write_lock::unlock()
{
    pthread_rwlock_unlock(&m_lock);
}

void read_write_lock::lock_shared()
{
    check(pthread_rwlock_rdlock(&m_lock), "pthread_rwlock_rdlock");
}

bool read_write_lock::try_lock_shared()
{
    return pthread_rwlock_tryrdlock(&m_lock) == 0;
}

void read_write_lock::unlock_shared()
{
    pthread_rwlock_unlock(&m_lock);
}

}  // namespace platform
