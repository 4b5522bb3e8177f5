// bench/bench_support.h: the folder of the benchmark programs' generated
// input files, and the timing of peers (outside programs, run through
// tests/support/run_program.h) per file, without their process start.
#pragma once

#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// Times an outside program's work on one file without its start, as the
// in-process figures beside it are timed: `command(k)` is its argument
// vector reading k files (or one file k times); each iteration runs it
// for 1 and for `files` files and takes the difference over files - 1 as
// the iteration's time (the benchmark must use manual time). The start
// (the run of one file less the work per file) is the counter
// "start_ms". Skips with an error naming `package` when a run fails.
inline void time_peer_per_file(benchmark::State& state, int files,
                               const std::function<std::vector<std::string>(int)>& command, const char* package)
{
    using clock = std::chrono::steady_clock;
    const auto run = [&](int k) {
        const auto start = clock::now();
        const bool ok = test_support::run_program(command(k)).status == 0;
        return ok ? std::chrono::duration<double>(clock::now() - start).count() : -1.0;
    };
    double start_seconds = 0;
    for (auto _ : state) {
        const double one = run(1);
        const double many = run(files);
        if (one < 0 || many < 0) {
            state.SkipWithError((std::string("the peer failed (package ") + package + ")").c_str());
            return;
        }
        const double per_file = std::max(0.0, (many - one) / (files - 1));
        state.SetIterationTime(per_file);
        start_seconds += one - per_file;
    }
    state.counters["start_ms"] = start_seconds * 1000 / static_cast<double>(state.iterations());
}

}  // namespace bench_support
