// shell/start_argument.h: what the program was asked to open. The command
// line is one optional value: the arguments joined by single spaces, trimmed
// of white space, with one pair of surrounding quotes removed. It is not
// split again, so a path with blanks needs no quotes.
#pragma once

#include <span>
#include <string>

namespace te {

// The start argument of `args` (the arguments after the program name):
// joined with ' ', trimmed of leading and trailing white space, and when at
// least two characters long and both starting and ending with '"' (or both
// with '\''), that one pair removed. Empty for no arguments.
std::string start_argument(std::span<const char* const> args);

// Where a start argument leads: the folder to show and, when the argument
// names a file, that file to focus in it.
struct start_location {
    std::string folder;
    std::string focus_file;
};

// For an existing folder: that folder, no file. For an existing file: its
// folder, with the file to focus. Relative paths are taken from the current
// folder. Anything else (empty, missing): empty folder and file.
start_location locate_start(const std::string& argument);

// What the program says, in its window and on standard error, when
// `argument` names neither a folder nor a file: one line naming it.
std::string missing_path_message(const std::string& argument);

}  // namespace te
