// shell/command_line.cpp: the program's options.
#include "shell/command_line.h"

#include "shell/start_argument.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace te {

namespace {

// The toolkit's own options of one dash that take a value ("-platform
// offscreen"); the toolkit removes them, with their values, before the
// program reads its start argument.
constexpr std::array<std::string_view, 16> toolkit_options_with_value = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qmljsdebugger", "-qwindowgeometry",
    "-geometry", "-qwindowicon", "-icon", "-qwindowtitle", "-title", "-session", "-display", "-name",
    "-style", "-stylesheet"};
// Those that take none.
constexpr std::array<std::string_view, 5> toolkit_flags = {"-reverse", "-widgetcount", "-nograb", "-dograb",
                                                           "-sync"};

bool listed(std::string_view argument, std::span<const std::string_view> options)
{
    return std::find(options.begin(), options.end(), argument) != options.end();
}

bool looks_like_option(std::string_view argument)
{
    return argument.size() >= 2 && argument.front() == '-';
}

// The first argument that looks like an option and is none of the
// toolkit's (skipping the toolkit options' values); empty when there is
// none.
std::string_view first_unknown_option(std::span<const char* const> args)
{
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string_view argument = args[at];
        if (listed(argument, toolkit_options_with_value)) {
            ++at;
            continue;
        }
        if (looks_like_option(argument) && !listed(argument, toolkit_flags))
            return argument;
    }
    return {};
}

}  // namespace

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
    const std::string_view unknown = first_unknown_option(args);
    if (unknown.empty())
        return {};
    if (!locate_start(start_argument(args)).folder.empty())
        return {};  // a path that happens to look like an option
    return {command_line_request::unknown_option, std::string(unknown)};
}

bool display_named(std::span<const char* const> args, const environment_lookup& variable)
{
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* value = variable(name); value != nullptr && value[0] != 0)
            return true;
    for (std::size_t at = 0; at + 1 < args.size(); ++at)
        if (std::string_view(args[at]) == "-platform")
            return true;
    return false;
}

}  // namespace te
