// platform/process.h: starting another program.
// A program is started from an argument vector, never from a command line
// through a shell, so no argument can change what runs. Any thread.
#pragma once

#include <string>
#include <vector>

#include "platform/write_fs.h"

namespace platform {

// Starts argv[0] (a path, or a name looked up in PATH) with the other
// elements as its arguments, each passed as one argument (UTF-8; no shell
// sees them), and does not wait for it. The new program inherits the
// environment and the current folder. Fails with EINVAL for an empty vector
// or program name, with ENOENT when the program could not be started.
io_result run_process(const std::vector<std::string>& argv);

}  // namespace platform
