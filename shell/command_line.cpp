// shell/command_line.cpp: the program's options.
#include "shell/command_line.h"

#include "shell/start_argument.h"

#include <string_view>

namespace te {

command_line_choice read_command_line(std::span<const char* const> args)
{
    if (args.empty())
        return {};
    const std::string_view first = args.front();
    if (first == "--help" || first == "-h")
        return {command_line_request::help, {}};
    if (first == "--version")
        return {command_line_request::version, {}};
    for (const std::string_view argument : args)
        if (argument == "--self-test")
            return {command_line_request::self_test, {}};
    for (const std::string_view argument : args) {
        if (argument.size() < 2 || argument.substr(0, 2) != "--")
            continue;
        if (!locate_start(start_argument(args)).folder.empty())
            return {};  // a path that happens to look like an option
        return {command_line_request::unknown_option, std::string(argument)};
    }
    return {};
}

}  // namespace te
