// tools/tsv-probe/probe.h: the sub-command registry of the developer probe.
// Each sub-command lives in its own file and registers itself with a static
// `probe::registration`; main() dispatches on the first argument.
#pragma once

#include <span>
#include <string>

namespace probe {

// Runs one sub-command with the arguments after its name; returns the exit code.
using command_fn = int (*)(std::span<char*> args);

struct registration {
    registration(const char* name, const char* usage, command_fn run);
};

// Text written as a JSON string literal, quotes included. Bytes that are
// not part of valid UTF-8 (file names may hold any byte) are written as
// \u00XX, the character of their Latin-1 reading, so the result is strict
// JSON.
std::string json_quote(const std::string& text);

// One JSON line of the file's path, detected format, size and every
// property read back by the program's readers (the form `props` prints).
std::string describe_properties(const std::string& path);

}  // namespace probe
