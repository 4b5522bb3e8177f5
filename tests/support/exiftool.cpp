// tests/support/exiftool.cpp: one exiftool process kept open per test
// program. Each call's arguments go one a line to its standard input,
// followed by an option that prints the exit status once the command is done
// and "-executeN", after which exiftool prints "{readyN}"; standard output and
// standard error share one pipe, as run_program's do.
#include "support/exiftool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <string_view>

extern char** environ;

namespace test_support {
namespace {

// The environment and the working folder exiftool inherits: a process
// started under others would read dates in another zone or names elsewhere.
std::string exiftool_context()
{
    std::string context;
    char folder[4096];
    if (::getcwd(folder, sizeof folder) != nullptr)
        context = folder;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        context.append(1, '\0').append(*entry);
    return context;
}

// True when exiftool reads `arg` back unchanged from a plain line: it drops
// a line's leading blanks, blank lines and lines starting with "#", and the
// blanks around the "=" of "-TAG = VALUE".
bool plain_line(std::string_view arg)
{
    if (arg.empty() || arg.front() == '#' || arg.front() == ' ' || arg.front() == '\t'
        || arg.find_first_of("\r\n\v\f") != std::string_view::npos)
        return false;
    const std::size_t equals = arg.find('=');
    if (arg.front() != '-' || equals == std::string_view::npos)
        return true;
    if (arg.substr(0, equals).find_first_of(" \t") != std::string_view::npos)
        return false;
    return equals + 1 == arg.size() || arg[equals + 1] != ' ';
}

// True when `arg` (of any case) names the MWG group or loads a module: the
// module stays loaded for every later command of the process, and its
// composite tags (MWG:Keywords, MWG:Rating ...) would show in their output.
bool loads_module(std::string arg)
{
    for (char& c : arg)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return arg == "-use" || arg.find("mwg") != std::string::npos;
}

// `arg` as one line of exiftool's argument stream, or false where it must
// run in a process of its own: a "#[CSTR]" line reads C escapes, but turns
// "$" and "@" into "\$" and "\@".
bool argument_line(const std::string& arg, std::string& line)
{
    if (arg == "--" || arg == "-@" || arg.starts_with("-execute") || arg.starts_with("-stay_open")
        || arg.starts_with("-echo") || loads_module(arg))
        return false;
    if (plain_line(arg)) {
        line = arg + '\n';
        return true;
    }
    if (arg.find_first_of("$@") != std::string::npos)
        return false;
    line = "#[CSTR]";
    for (const char c : arg) {
        if (c == '\\')
            line += "\\\\";
        else if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    line += '\n';
    return true;
}

class exiftool_session {
public:
    ~exiftool_session() { stop(); }

    // Runs `lines` (each an argument line) and gives back what exiftool
    // printed and its status; status -1 when the process failed.
    program_output run(const std::string& lines)
    {
        if (m_owner != ::getpid() || m_context != exiftool_context())
            restart();
        if (!send(lines)) {
            restart();  // it ended since (a signal): a fresh one reads the command
            if (m_pid <= 0 || !send(lines))
                return {};
        }
        return receive();
    }

private:
    // Ends the process this program started (and only that: after a fork
    // the child leaves its parent's exiftool alone).
    void stop()
    {
        if (m_owner == ::getpid() && m_pid > 0) {
            static constexpr std::string_view last = "-stay_open\nFalse\n";
            (void)!::send(m_input, last.data(), last.size(), MSG_NOSIGNAL);
            ::close(m_input);
            ::close(m_output);
            ::waitpid(m_pid, nullptr, 0);
        } else if (m_pid > 0) {
            ::close(m_input);
            ::close(m_output);
        }
        m_pid = -1;
    }

    // Starts exiftool reading arguments from a socket (written without
    // SIGPIPE should it end) and printing to a pipe; it ends with this
    // program.
    void restart()
    {
        stop();
        m_owner = ::getpid();
        m_context = exiftool_context();
        int input[2], output[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
            return;
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return;
        }
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            ::dup2(input[1], 0);
            ::dup2(output[1], 1);
            ::dup2(output[1], 2);
            ::execlp("exiftool", "exiftool", "-stay_open", "True", "-@", "-", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[1]);
        ::close(output[1]);
        m_input = input[0];
        m_output = output[0];
    }

    bool send(const std::string& lines)
    {
        ++m_command;
        const std::string command = "-echo3\n{status" + std::to_string(m_command) + " ${status}}\n" + lines
                                    + "-execute" + std::to_string(m_command) + '\n';
        for (std::size_t sent = 0; sent < command.size();) {
            const ssize_t n = ::send(m_input, command.data() + sent, command.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads up to the command's "{readyN}" and takes the status line off.
    program_output receive()
    {
        const std::string status = "{status" + std::to_string(m_command) + ' ';
        const std::string ready = "}\n{ready" + std::to_string(m_command) + "}\n";
        program_output out;
        char buffer[65536];
        while (!out.text.ends_with(ready)) {
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            if (got <= 0) {
                stop();
                return out;
            }
            out.text.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t at = out.text.rfind(status);
        if (at == std::string::npos)
            return out;
        out.status = std::stoi(out.text.substr(at + status.size()));
        out.text.erase(at);
        return out;
    }

    pid_t m_owner = -1;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    unsigned m_command = 0;
    std::string m_context;
};

}  // namespace

program_output exiftool(const std::vector<std::string>& args)
{
    std::string lines;
    for (const std::string& arg : args) {
        std::string line;
        if (!argument_line(arg, line)) {
            std::vector<std::string> argv{"exiftool"};
            argv.insert(argv.end(), args.begin(), args.end());
            return run_program(argv);
        }
        lines += line;
    }
    static exiftool_session session;
    return session.run(lines);
}

}  // namespace test_support
