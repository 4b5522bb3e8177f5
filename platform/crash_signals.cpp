// platform/crash_signals.cpp: sigaction on an alternate stack, and writes
// made with system calls only.
#include "platform/crash_signals.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {
namespace {

constexpr int caught[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t caught_count = sizeof caught / sizeof caught[0];

std::atomic<crash_callback> installed_callback{nullptr};
std::atomic<bool> handling{false};
// Slot i holds the action that stood before for caught[i], so both arrays are walked with the same
// index.
struct sigaction previous[caught_count];
bool has_previous = false;

// Large enough for the callback's frames and the backtrace walk.
constexpr std::size_t alternate_stack_bytes = 256 * 1024;
alignas(16) char alternate_stack[alternate_stack_bytes];

void on_fatal_signal(int signal_number, siginfo_t*, void*)
{
    // A second fatal signal (in the callback or on another thread) skips
    // the callback: the first one is writing the record.
    if (!handling.exchange(true)) {
        if (const crash_callback callback = installed_callback.load())
            callback(signal_number);
    }
    // Without SA_NODEFER the signal stays blocked while its handler runs. The default action must
    // be in place before raise, or the pending signal would enter this handler again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    raise(signal_number);  // delivered, with the default action, when the handler returns
}

}  // namespace

bool install_crash_signals(crash_callback callback)
{
    void* frames[4];
    (void)backtrace(frames, 4);  // loads libgcc now, not inside the handler
    // The calling thread's alternate stack: one that exists (a sanitizer
    // runtime makes its own) is kept, else this file's is set.
    stack_t current {};
    if (sigaltstack(nullptr, &current) != 0)
        return false;
    if ((current.ss_flags & SS_DISABLE) != 0) {
        stack_t stack {};
        stack.ss_sp = alternate_stack;
        stack.ss_size = alternate_stack_bytes;
        if (sigaltstack(&stack, nullptr) != 0)
            return false;
    }
    // Stored before the first sigaction, so a signal that arrives during the loop already finds
    // its callback.
    installed_callback = callback;
    handling = false;
    struct sigaction action {};
    action.sa_sigaction = &on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < caught_count; ++i) {
        if (sigaction(caught[i], &action, &previous[i]) != 0)
            return false;
    }
    has_previous = true;
    return true;
}

signal_stack_scope::signal_stack_scope()
{
    stack_t current {};
    if (sigaltstack(nullptr, &current) != 0)
        return;
    // An existing stack counts as active, but m_stack stays null, which tells the destructor to
    // leave it alone.
    if ((current.ss_flags & SS_DISABLE) == 0) {
        m_active = true;
        return;
    }
    void* memory = mmap(nullptr, alternate_stack_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK,
                        -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = alternate_stack_bytes;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, alternate_stack_bytes);
        return;
    }
    m_stack = memory;
    m_active = true;
}

signal_stack_scope::~signal_stack_scope()
{
    if (!m_stack)
        return;
    // The stack is switched off before its memory is unmapped, else a later signal would run on
    // unmapped pages. Alternate stacks belong to a thread, so this must run on the constructor's
    // thread.
    stack_t off {};
    off.ss_flags = SS_DISABLE;
    (void)sigaltstack(&off, nullptr);
    munmap(m_stack, alternate_stack_bytes);
}

void remove_crash_signals()
{
    if (!has_previous)
        return;
    // The actions go back first and the callback is cleared last, so a signal caught during the
    // loop can still reach it.
    for (std::size_t i = 0; i < caught_count; ++i)
        sigaction(caught[i], &previous[i], nullptr);
    has_previous = false;
    installed_callback = nullptr;
}

std::string system_version()
{
    utsname names {};
    if (uname(&names) != 0)
        return {};
    int major = 0;
    int minor = 0;
    // Both numbers must be read: "6.8.0-45-generic" gives "6.8", while a release without a second
    // number gives the empty text.
    if (std::sscanf(names.release, "%d.%d", &major, &minor) != 2)
        return {};
    return std::to_string(major) + "." + std::to_string(minor);
}

std::string system_host_name()
{
    utsname names {};
    if (uname(&names) != 0)
        return {};
    return names.nodename;
}

namespace signal_safe {

int open_append(const char* path)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; O_APPEND
    // puts each write at the file's current end.
    return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int create_new(const char* path)
{
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool write_bytes(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since repeating a write that makes no progress could loop
        // without end.
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool write_text(int fd, const char* text)
{
    std::size_t size = 0;
    while (text[size] != '\0')
        ++size;
    return write_bytes(fd, text, size);
}

bool write_number(int fd, std::int64_t value)
{
    char digits[24];
    std::size_t at = sizeof digits;
    const bool negative = value < 0;
    // Negating as unsigned also covers the smallest int64_t, whose magnitude no int64_t can hold.
    // The longest text is 19 digits and a sign, which fits in `digits`.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        digits[--at] = '-';
    return write_bytes(fd, digits + at, sizeof digits - at);
}

void write_backtrace(int fd)
{
    void* frames[64];
    // Frames beyond the 64 innermost are left out.
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
}

std::size_t read_small_file(const char* path, char* out, std::size_t size)
{
    if (size == 0)
        return 0;
    out[0] = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t total = 0;
    // One byte is kept for the NUL: with size 8 at most 7 bytes are read and a longer file is cut.
    // A read error ends the loop but keeps the bytes already read.
    while (total + 1 < size) {
        const ssize_t got = ::read(fd, out + total, size - 1 - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    ::close(fd);
    out[total] = '\0';
    return total;
}

void close_fd(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

std::int64_t now_seconds()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

void format_utc_stamp(std::int64_t seconds, char (&out)[16])
{
    // Days to a civil date (proleptic Gregorian), arithmetic only.
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need moving to the day before: -1 gives
    // rest 86399 and day -1, which is 1969-12-31 at 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Counts from 0000-03-01, so that a leap day ends its year. Day 0 becomes 719468: era 4, doe
    // 135080, yoe 369, doy 306, mp 10, hence day 1, month 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const std::int64_t fields[] = {year, month, day, rest / 3600, rest / 60 % 60, rest % 60};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    std::size_t at = 0;
    for (int f = 0; f < 6; ++f) {
        if (f == 3)
            out[at++] = '-';
        std::int64_t v = fields[f] < 0 ? 0 : fields[f];
        // Digits fill each field from the right, which pads with zeros: month 3 becomes "03". A
        // year past 9999 keeps only its last four digits, so the text stays at 14 digits and a
        // dash, and the NUL takes the last of the 16 bytes.
        for (int d = widths[f] - 1; d >= 0; --d) {
            out[at + static_cast<std::size_t>(d)] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        at += static_cast<std::size_t>(widths[f]);
    }
    out[at] = '\0';
}

}  // namespace signal_safe
}  // namespace platform
