// Tests of the start argument (the command line as one value) and where it
// leads, and of the options the program answers itself.
#include "shell/start_argument.h"
#include "shell/command_line.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Feeds argument lists, environments and display answers through tables and checks what the
// program would do with them. The command line is read in two ways: as one joined value that is
// then located as a folder or file, and as options that are answered or refused before a window
// opens. Environment and displays are mostly passed in as functions, so the results do not depend
// on the machine. The last test talks to real sockets, and one other changes the process's working
// folder and sets it back.
TEST(StartArgument, JoinsTrimsAndRemovesOnePairOfQuotes)
{
    struct row {
        std::vector<const char*> args;
        const char* expected;
    };
    // A quote pair goes only when the same sign stands at both ends and the text has at least two
    // characters: a lone quote stays, two quotes give an empty value. Arguments are joined with
    // one blank, which is why two separate paths cannot be told from one path with a blank.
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
    // The folder name has a blank in it, so a location cut at the first blank would fail.
    const test_support::temp_folder folder;
    const std::string file = folder.write("sub dir/photo.jpg", "x");
    const std::string sub = folder / "sub dir";

    te::start_location at = te::locate_start(sub);
    EXPECT_EQ(at.folder, sub);
    EXPECT_EQ(at.focus_file, "");

    // The trailing slash has to go, so the same folder has one spelling however it was typed.
    at = te::locate_start(sub + "/");
    EXPECT_EQ(at.folder, sub);

    at = te::locate_start(file);
    EXPECT_EQ(at.folder, sub);
    EXPECT_EQ(at.focus_file, file);

    // A path that does not exist gives an empty folder and not its parent, although the parent
    // does exist here.
    at = te::locate_start(folder / "missing.jpg");
    EXPECT_EQ(at.folder, "");
    EXPECT_EQ(te::locate_start("").folder, "");
}

TEST(CommandLine, OptionsAreAnsweredAndAnUnknownOneIsRefused)
{
    // Its path serves as an argument that exists, for the rows where a folder follows or precedes
    // an option.
    test_support::temp_folder home;
    using request = te::command_line_request;
    struct row {
        const char* name;
        std::vector<const char*> args;
        request expected;
        // The first refused option exactly as typed; empty in each row that is not refused.
        const char* unknown;
    };
    // Toolkit options must be known together with whether they take a value. In "-style fusion
    // -reverse" plus a folder, fusion belongs to -style while -reverse takes nothing, and in
    // "-name -x" the -x is a value and so is not refused, though it is refused after a folder.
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
    // Keeps the usage text in step with the options accepted above; a renamed option would be
    // missed here.
    for (const char* option : {"--self-test", "--filter", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLine, ExistingPathsThatLookLikeOptionsOpen)
{
    test_support::temp_folder home;
    const std::filesystem::path was = std::filesystem::current_path();
    // The names are relative, so they are looked up in the current folder. That folder belongs to
    // the whole process and has to be restored for the tests that follow.
    std::filesystem::current_path(home.path());
    for (const char* name : {"-v", "--x"}) {
        SCOPED_TRACE(name);
        const std::vector<const char*> args{name};
        // The same argument is read before and after the file is made, so the file's existence is
        // the only thing that can change the answer.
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
        // Replaces the real environment, so a display set on the machine that runs the tests has
        // no influence.
        std::map<std::string, std::string> variables;
        std::vector<const char*> args;
        bool named;
    };
    // An empty value counts as no display, and -platform counts only when a value follows it.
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
        // Returns null for a missing variable, as getenv does, and an empty text for one that is
        // set to nothing, so both cases reach the code under test.
        const auto lookup = [&r](const char* name) -> const char* {
            const auto found = r.variables.find(name);
            return found == r.variables.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(te::display_named(r.args, lookup), r.named);
    }
}

TEST(CommandLine, AWindowNeedsADisplayThatAnswers)
{
    using platform::display_answer;
    struct row {
        const char* name;
        std::map<std::string, std::string> variables;
        std::vector<const char*> args;
        display_answer x;        // what the X display asked answers
        display_answer wayland;  // what the Wayland display asked answers
        const char* said;        // empty: the window opens
    };
    const std::map<std::string, std::string> x_display{{"DISPLAY", ":99"}};
    const std::map<std::string, std::string> both{
        {"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}};
    // One answering display is enough, and not_asked also lets the window open, leaving the
    // outcome to the toolkit. In the two rows with a chosen platform both displays would be
    // silent, yet nothing is said, because neither is to be asked.
    const row rows[] = {
        {"XAnswers", x_display, {}, display_answer::answers, display_answer::silent, ""},
        {"XSilent", x_display, {}, display_answer::silent, display_answer::silent,
         "tessavorin: no display answers to open a window on (the X display ':99')\n"},
        {"XNotAskedLeftToTheToolkit", x_display, {}, display_answer::not_asked, display_answer::silent, ""},
        {"DisplayOptionAsked", {}, {"-display", ":7"}, display_answer::silent, display_answer::silent,
         "tessavorin: no display answers to open a window on (the X display ':7')\n"},
        {"WaylandAnswers", both, {}, display_answer::silent, display_answer::answers, ""},
        {"WaylandSilentXAnswers", both, {}, display_answer::answers, display_answer::silent, ""},
        {"BothSilent", both, {}, display_answer::silent, display_answer::silent,
         "tessavorin: no display answers to open a window on (the Wayland display 'wayland-0', the X display "
         "':99')\n"},
        {"PlatformChosenNotAsked", {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":99"}}, {},
         display_answer::silent, display_answer::silent, ""},
        {"PlatformOptionNotAsked", x_display, {"-platform", "offscreen"}, display_answer::silent,
         display_answer::silent, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto lookup = [&r](const char* name) -> const char* {
            const auto found = r.variables.find(name);
            return found == r.variables.end() ? nullptr : found->second.c_str();
        };
        // Records each question in order, which the returned text alone would not show when a
        // display answers.
        std::vector<std::string> asked;
        const te::display_askers ask{
            [&](const std::string& name) {
                asked.push_back("x " + name);
                return r.x;
            },
            [&](const std::string& name, const std::string& folder) {
                asked.push_back("wayland " + folder + "/" + name);
                return r.wayland;
            }};
        EXPECT_EQ(te::unanswered_display_text(r.args, lookup, ask), r.said);
        // The check for empty arguments comes first because args[0] must not be read from an empty
        // list.
        if (r.variables.contains("QT_QPA_PLATFORM") || (!r.args.empty() && std::string(r.args[0]) == "-platform")) {
            EXPECT_TRUE(asked.empty());
        }
        if (r.variables.contains("WAYLAND_DISPLAY")) {
            ASSERT_FALSE(asked.empty());
            // Wayland is asked before X, with the runtime folder and the display's name handed
            // over separately.
            EXPECT_EQ(asked.front(), "wayland /run/user/1000/wayland-0");
        }
    }
}

// The real displays: a socket nobody listens on and an X display no server
// holds are silent; a listening socket answers.
TEST(CommandLine, DisplaysAskedOnThisMachine)
{
    const test_support::temp_folder home;
    // Nothing has been created yet, so this is the case of a missing socket file.
    EXPECT_EQ(platform::ask_wayland_display("wayland-test", home.path()), platform::display_answer::silent);
    EXPECT_EQ(platform::ask_wayland_display("wayland-test", ""), platform::display_answer::silent);
    const std::string socket_path = home.path() + "/wayland-test";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array, so the copy is bounded and ends in a zero. A temporary path too
    // long for it would be cut and the socket made under another name.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Listening is enough for an answer: the system completes a local connection into the queue
    // without the test calling accept.
    ASSERT_EQ(::listen(listener, 1), 0);
    EXPECT_EQ(platform::ask_wayland_display("wayland-test", home.path()), platform::display_answer::answers);
    // An absolute socket path is taken as it is and needs no runtime folder.
    EXPECT_EQ(platform::ask_wayland_display(socket_path, ""), platform::display_answer::answers);
    ::close(listener);
    // No X server holds this display: its socket is not there.
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X7391"));
    // The check above makes sure that the number is unused on this machine, since a server holding
    // it would turn the expected silence into an answer.
    EXPECT_EQ(platform::ask_x_display(":7391"), platform::display_answer::silent);
}

}  // namespace
