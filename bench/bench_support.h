// bench/bench_support.h: what the benchmark programs share: the folder of
// their generated input files and running a peer program.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench_support {

// The folder `name` in the temporary folder, filled by the script
// bench/`script` (which keeps files it made before). Aborts when the script
// fails: the figures would mean nothing.
inline std::filesystem::path fixture_folder(const std::string& script, const std::string& name)
{
    const auto path = std::filesystem::temp_directory_path() / name;
    const std::string command = std::string(TSV_SOURCE_DIR) + "/bench/" + script + " '" + path.string() + "'";
    if (std::system(command.c_str()) != 0)
        std::abort();
    return path;
}

// Runs argv (no shell) to its end; false when it could not start or failed.
inline bool run(std::vector<std::string> argv)
{
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench_support
