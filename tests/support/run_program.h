// tests/support/run_program.h: runs an outside checker (ffmpeg, exiftool)
// on a test's file, by an argument vector (no shell), and gives back what it
// printed on standard output and standard error together.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace test_support {

struct program_output {
    int status = -1;  // the exit status, -1 when it could not run
    std::string text;
};

// Started by posix_spawnp, not fork: a sanitized test process maps far more
// memory than it uses, and fork copies the page tables of all of it, which
// cost more CPU than many of the checkers themselves.
inline program_output run_program(const std::vector<std::string>& argv)
{
    program_output out;
    int fds[2];
    if (argv.empty() || ::pipe(fds) != 0)
        return out;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    ::posix_spawn_file_actions_addclose(&actions, fds[0]);
    ::posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = -1;
    const int started = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.text.append(buffer, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    if (started == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        out.status = WEXITSTATUS(status);
    return out;
}

}  // namespace test_support
