// tests/support/exiftool.h: runs exiftool for a test through one
// `exiftool -stay_open True -@ -` process per test program, in place of a
// Perl start (a fifth of a second of CPU) per check.
#pragma once

#include "support/run_program.h"

#include <string>
#include <vector>

namespace test_support {

// What `exiftool ARGS` prints on standard output and standard error together,
// and its exit status (-1 when it could not run), as run_program({"exiftool",
// ARGS...}) gives them. The process is started at the first call and again
// when the environment or the working folder changed since, or after a fork;
// the arguments that one line of its argument stream cannot carry as they
// stand (a "$" or "@" beside a line break, "--", its own control options),
// and those that load a module for good (the MWG group, -use), run in a
// process of their own. One difference stays: exiftool names its composite
// tags after the modules it has loaded, and lists them in the order of those
// names, so a full listing may hold them in another order than a fresh
// exiftool's. Not for concurrent use from several
// threads.
program_output exiftool(const std::vector<std::string>& args);

}  // namespace test_support
