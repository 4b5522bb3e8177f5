// platform/crash_signals.h: the fatal-signal hook and the calls a crash
// handler may make from inside a signal handler.
//
// install_crash_signals() catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT
// and calls the given function once, on the thread that crashed; on the
// installing thread the handler runs on an alternate stack, so a stack
// overflow there is caught too; afterwards the signal's
// default action is restored and the signal raised again, so the process
// ends as it would have without the hook (a core dump where the system makes
// one). Worker threads get an alternate stack of their own through
// signal_stack_scope. Everything in `signal_safe` is async-signal-safe: system calls only,
// no allocation, no lock. Install from the main thread, once per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Runs inside the signal handler: async-signal-safe calls only.
using crash_callback = void (*)(int signal_number);

// Installs the hook with `callback`; false (errno set) when the alternate
// stack or a handler could not be set. Loads the backtrace library first,
// so that the handler's backtrace allocates nothing.
[[nodiscard]] bool install_crash_signals(crash_callback callback);

// Puts the actions back as they were before install_crash_signals.
void remove_crash_signals();

// Gives the calling thread an alternate signal stack for as long as the
// scope lives, so that a stack overflow on that thread still runs the crash
// handler. A thread that has one already (a sanitizer runtime makes its
// own) keeps it and the scope does nothing; a stack that cannot be made is
// skipped (a crash there is then not recorded). Hold one for the life of
// each worker thread's body, on that thread.
class signal_stack_scope final {
public:
    signal_stack_scope();
    ~signal_stack_scope();
    signal_stack_scope(const signal_stack_scope&) = delete;
    signal_stack_scope& operator=(const signal_stack_scope&) = delete;

    // True when the thread has an alternate stack while the scope lives.
    bool active() const { return m_active; }

private:
    void* m_stack = nullptr;  // the stack this scope made; null when it kept one or made none
    bool m_active = false;
};

// The running system's version as "major.minor" (the kernel release);
// empty when unknown. Not for the signal handler.
std::string system_version();

// The running system's host name (its node name); empty when unknown. Not
// for the signal handler.
std::string system_host_name();

namespace signal_safe {

// A descriptor of `path` opened for appending, made (mode 0600) when
// missing; -1 on failure.
int open_append(const char* path);

// A descriptor of a new file `path` (mode 0600), refused (-1) when a file of
// that name exists.
int create_new(const char* path);

// Writes all `size` bytes (retrying after interruptions and short writes);
// false on failure.
[[nodiscard]] bool write_bytes(int fd, const char* data, std::size_t size);

// Writes a NUL-terminated text.
[[nodiscard]] bool write_text(int fd, const char* text);

// Writes `value` in decimal.
[[nodiscard]] bool write_number(int fd, std::int64_t value);

// Writes the calling thread's stack, one frame a line.
void write_backtrace(int fd);

// Reads up to `size` - 1 bytes of `path` into `out`, NUL-terminated; the
// count read, 0 on failure.
std::size_t read_small_file(const char* path, char* out, std::size_t size);

void close_fd(int fd);

// Seconds since 1970-01-01 UTC.
std::int64_t now_seconds();

// Writes `seconds` (since 1970, UTC) as "YYYYMMDD-HHMMSS" into `out` (16
// bytes with the NUL).
void format_utc_stamp(std::int64_t seconds, char (&out)[16]);

}  // namespace signal_safe

}  // namespace platform
