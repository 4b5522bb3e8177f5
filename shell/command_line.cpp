// shell/command_line.cpp: the program's options.
#include "shell/command_line.h"

#include "shell/start_argument.h"

#include <algorithm>
#include <array>
#include <string>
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

// The value given to the toolkit's option `option` ("-platform NAME")
// among `args`; null when it is not there.
const char* toolkit_option_value(std::span<const char* const> args, std::string_view option)
{
    for (std::size_t at = 0; at + 1 < args.size(); ++at)
        if (std::string_view(args[at]) == option)
            return args[at + 1];
    return nullptr;
}

// The value of the environment variable `name`; empty when unset.
std::string variable_text(const environment_lookup& variable, const char* name)
{
    const char* value = variable(name);
    return value ? std::string(value) : std::string();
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
    return toolkit_option_value(args, "-platform") != nullptr;
}

display_askers system_display_askers()
{
    return {&platform::ask_x_display, &platform::ask_wayland_display};
}

std::string unanswered_display_text(std::span<const char* const> args, const environment_lookup& variable,
                                    const display_askers& ask)
{
    if (!variable_text(variable, "QT_QPA_PLATFORM").empty() || toolkit_option_value(args, "-platform"))
        return {};
    const std::string wayland = variable_text(variable, "WAYLAND_DISPLAY");
    if (!wayland.empty() &&
        ask.wayland(wayland, variable_text(variable, "XDG_RUNTIME_DIR")) == platform::display_answer::answers)
        return {};
    const char* display_option = toolkit_option_value(args, "-display");
    const std::string x = display_option ? std::string(display_option) : variable_text(variable, "DISPLAY");
    if (!x.empty() && ask.x(x) != platform::display_answer::silent)
        return {};
    std::string text = "tessavorin: no display answers to open a window on (";
    if (!wayland.empty())
        text += "the Wayland display '" + wayland + "'" + (x.empty() ? "" : ", ");
    if (!x.empty())
        text += "the X display '" + x + "'";
    return text + ")\n";
}

}  // namespace te
