// Tests of the start argument (the command line as one value) and where it
// leads, and of the options the program answers itself.
#include "shell/start_argument.h"
#include "shell/command_line.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

namespace {

TEST(StartArgument, JoinsTrimsAndRemovesOnePairOfQuotes)
{
    struct row {
        std::vector<const char*> args;
        const char* expected;
    };
    const row rows[] = {
        {{}, ""},
        {{"   "}, ""},
        {{" \t/home/u/Pictures \n"}, "/home/u/Pictures"},
        {{"\"/home/u/My Pictures\""}, "/home/u/My Pictures"},
        {{"'/home/u/My Pictures'"}, "/home/u/My Pictures"},
        {{"\"/home/u/a\"b\""}, "/home/u/a\"b"},  // only the outer pair goes
        {{"\"/mixed'"}, "\"/mixed'"},
        {{"\""}, "\""},
        {{"\"\""}, ""},
        {{"/home/u/My", "Pictures"}, "/home/u/My Pictures"},  // an unquoted path with a blank
        {{"/a", "/b"}, "/a /b"},                              // two paths stay one value
    };
    for (const row& r : rows)
        EXPECT_EQ(te::start_argument(r.args), r.expected) << (r.args.empty() ? "(none)" : r.args[0]);
}

TEST(StartArgument, AFolderOpensItselfAFileOpensItsFolderFocused)
{
    const test_support::temp_folder folder;
    const std::string file = folder.write("sub dir/photo.jpg", "x");
    const std::string sub = folder / "sub dir";

    te::start_location at = te::locate_start(sub);
    EXPECT_EQ(at.folder, sub);
    EXPECT_EQ(at.focus_file, "");

    at = te::locate_start(sub + "/");
    EXPECT_EQ(at.folder, sub);

    at = te::locate_start(file);
    EXPECT_EQ(at.folder, sub);
    EXPECT_EQ(at.focus_file, file);

    at = te::locate_start(folder / "missing.jpg");
    EXPECT_EQ(at.folder, "");
    EXPECT_EQ(te::locate_start("").folder, "");
}

TEST(CommandLine, OptionsAreAnsweredAndAnUnknownOneIsRefused)
{
    test_support::temp_folder home;
    using request = te::command_line_request;
    struct row {
        const char* name;
        std::vector<const char*> args;
        request expected;
        const char* unknown;
    };
    const row rows[] = {
        {"Nothing", {}, request::run, ""},
        {"Help", {"--help"}, request::help, ""},
        {"ShortHelp", {"-h"}, request::help, ""},
        {"Version", {"--version"}, request::version, ""},
        {"SelfTest", {"--self-test", "--filter", "tags"}, request::self_test, ""},
        {"Unknown", {"--bogus"}, request::unknown_option, "--bogus"},
        {"UnknownAfterAPath", {"/tmp", "--bogus"}, request::unknown_option, "--bogus"},
        {"ToolkitOption", {"-platform", "offscreen"}, request::run, ""},
        {"ToolkitOptionsAndAFolder", {"-style", "fusion", "-reverse", home.path().c_str()}, request::run, ""},
        {"ToolkitValueLikeAnOption", {"-name", "-x"}, request::run, ""},
        {"UnknownShort", {"-v"}, request::unknown_option, "-v"},
        {"UnknownShortAfterAPath", {home.path().c_str(), "-x"}, request::unknown_option, "-x"},
        {"UnknownShortAfterAToolkitOption", {"-platform", "offscreen", "-q"}, request::unknown_option, "-q"},
        {"ADashAlone", {"-"}, request::run, ""},
        {"Folder", {home.path().c_str()}, request::run, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const te::command_line_choice choice = te::read_command_line(r.args);
        EXPECT_EQ(choice.request, r.expected);
        EXPECT_EQ(choice.unknown, r.unknown);
    }
    const std::string usage = te::usage_text;
    for (const char* option : {"--self-test", "--filter", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLine, ExistingPathsThatLookLikeOptionsOpen)
{
    test_support::temp_folder home;
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(home.path());
    for (const char* name : {"-v", "--x"}) {
        SCOPED_TRACE(name);
        const std::vector<const char*> args{name};
        EXPECT_EQ(te::read_command_line(args).request, te::command_line_request::unknown_option);
        (void)home.write(name, "x");
        EXPECT_EQ(te::read_command_line(args).request, te::command_line_request::run);
    }
    std::filesystem::current_path(was);
}

TEST(CommandLine, AWindowNeedsADisplayNamedByTheEnvironmentOrTheToolkitOption)
{
    struct row {
        const char* name;
        std::map<std::string, std::string> variables;
        std::vector<const char*> args;
        bool named;
    };
    const row rows[] = {
        {"Nothing", {}, {}, false},
        {"EmptyValues", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}, false},
        {"X", {{"DISPLAY", ":0"}}, {}, true},
        {"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
        {"ToolkitPlatform", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
        {"PlatformOption", {}, {"-platform", "offscreen"}, true},
        {"PlatformOptionWithoutValue", {}, {"-platform"}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto lookup = [&r](const char* name) -> const char* {
            const auto found = r.variables.find(name);
            return found == r.variables.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(te::display_named(r.args, lookup), r.named);
    }
}

}  // namespace
