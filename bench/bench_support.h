// bench/bench_support.h: the folder of the benchmark programs' generated
// input files (peers run through tests/support/run_program.h).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace bench_support
