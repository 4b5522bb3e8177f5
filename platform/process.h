// platform/process.h: starting another program.
// A program is started from an argument vector, never from a command line
// through a shell, so no argument can change what runs. Any thread.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/write_fs.h"

namespace platform {

// Starts argv[0] (a path, or a name looked up in PATH) with the other
// elements as its arguments, each passed as one argument (UTF-8; no shell
// sees them), and does not wait for it. The new program inherits the
// environment and the current folder. Fails with EINVAL for an empty vector
// or program name, with ENOENT when the program could not be started.
io_result run_process(const std::vector<std::string>& argv);

// Starts argv[0] as run_process does (no shell, PATH searched) and waits
// up to `timeout_ms` for it to end. Its exit status (0 to 255), or a
// failure: EINVAL for an empty vector or name, ENOENT when it could not be
// started, EINTR when a signal ended it, ETIMEDOUT when it still runs (it
// is left running and reaped when it ends). No Qt needed.
[[nodiscard]] result<int> run_and_wait(const std::vector<std::string>& argv, int timeout_ms);

// Replaces this program with `program` (a path), giving it `argv` (argv[0]
// first, null-terminated) and the environment; returns only when it could
// not be started.
void replace_process(const std::string& program, char** argv);

// The signals that ask the program to end: SIGTERM (a logout, `kill`),
// SIGINT (Ctrl+C in a terminal) and SIGHUP (its terminal closed, or the
// session ended).
inline constexpr int stop_signals[] = {SIGTERM, SIGINT, SIGHUP};

// Hands every signal of stop_signals to `handler` (SIG_DFL gives them back
// their default), restarting the calls they interrupt. The handler may make
// only async-signal-safe calls.
void route_stop_signals(void (*handler)(int));

// The size of a memory page in bytes; 0 when the system does not tell.
std::uint64_t memory_page_size();

}  // namespace platform
