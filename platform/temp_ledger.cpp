// platform/temp_ledger.cpp: listing, striking off and sweeping temporary files.
#include "platform/temp_ledger.h"

#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "platform/temp_names.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// True while process `pid` runs (also when it belongs to another user).
bool is_running(long pid)
{
    // kill() reads 0 and negative ids as process groups, so without this test a ledger line with
    // such a number could pass for a running process.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only asks whether the process could be signalled; EPERM still
    // proves that it exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool has_temp_name(const std::string& path)
{
    return name_of(path).starts_with(temp_name_prefix);
}

std::atomic<temp_ledger*> the_run_ledger{nullptr};

}  // namespace

temp_ledger* run_ledger()
{
    // Pairs with the release store in run_ledger_scope, so a thread that sees the pointer also
    // sees the ledger fully built.
    return the_run_ledger.load(std::memory_order_acquire);
}

run_ledger_scope::run_ledger_scope(temp_ledger& ledger)
{
    the_run_ledger.store(&ledger, std::memory_order_release);
}

run_ledger_scope::~run_ledger_scope()
{
    // Stores null rather than an earlier value, so scopes do not nest: when an inner one ends, the
    // outer one's ledger is no longer found.
    the_run_ledger.store(nullptr, std::memory_order_release);
}

// Keeps the pointer found here for the destructor, so the ledger must outlive this object even if
// the run's ledger is unset meanwhile.
listed_temp::listed_temp(std::string temp) : m_ledger(run_ledger()), m_temp(std::move(temp))
{
    // With the pointer cleared after a failed add, the destructor has nothing to strike off.
    if (m_ledger && !m_ledger->add(m_temp))
        m_ledger = nullptr;
}

listed_temp::~listed_temp()
{
    if (m_ledger)
        m_ledger->remove(m_temp);
}

temp_ledger::temp_ledger(std::string path) : m_path(std::move(path)) {}

std::vector<temp_ledger::line> temp_ledger::read() const
{
    std::vector<line> lines;
    std::ifstream in(m_path);
    for (std::string text; std::getline(in, text);) {
        const std::size_t tab = text.find('\t');
        // Lines without a tab or with nothing after it are skipped, and the next write drops them
        // from the file.
        if (tab == std::string::npos || tab + 1 >= text.size())
            continue;
        line l;
        std::istringstream pid(text.substr(0, tab));
        if (!(pid >> l.pid))
            continue;
        // Only the first tab separates, so a path may itself hold tabs: "12<tab>/a<tab>b" gives 12
        // and "/a<tab>b".
        l.path = text.substr(tab + 1);
        lines.push_back(std::move(l));
    }
    return lines;
}

bool temp_ledger::write(const std::vector<line>& lines) const
{
    std::string text;
    for (const line& l : lines)
        text += std::to_string(l.pid) + "\t" + l.path + "\n";
    return write_file_atomic(m_path, text.data(), text.size()).ok();
}

bool temp_ledger::add(const std::string& temp)
{
    // A newline in the path would split its entry into two ledger lines.
    if (temp.find('\n') != std::string::npos)
        return false;
    // Held from read to write; otherwise two threads could start from the same lines and the later
    // write would lose the earlier one's entry.
    const std::lock_guard guard(m_lock);
    std::vector<line> lines = read();
    lines.push_back({static_cast<long>(::getpid()), temp});
    return write(lines);
}

void temp_ledger::remove(const std::string& temp)
{
    const std::lock_guard guard(m_lock);
    std::vector<line> lines = read();
    const auto before = lines.size();
    // Matches the process id too, so another process's line for the same path stays. A path added
    // twice loses both lines.
    std::erase_if(lines, [&](const line& l) { return l.path == temp && l.pid == static_cast<long>(::getpid()); });
    if (lines.size() != before)
        (void)write(lines);
}

// Must run before this process lists anything: lines under its own id count as leftovers of an
// earlier process that had the same number, and their files are removed.
std::vector<std::string> temp_ledger::sweep()
{
    const std::lock_guard guard(m_lock);
    std::vector<line> kept;
    std::vector<std::string> removed;
    for (line& l : read()) {
        if (is_running(l.pid) && l.pid != static_cast<long>(::getpid())) {
            kept.push_back(std::move(l));
            continue;
        }
        if (!has_temp_name(l.path))
            continue;  // not a name this program gives: struck off, never removed
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link is not removed. Whatever happens
        // here, the line is not kept; only paths really unlinked are reported.
        if (::lstat(l.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(l.path.c_str()) == 0)
            removed.push_back(l.path);
    }
    // Avoids creating a ledger file where there was none, yet still empties an existing one whose
    // lines were all struck off.
    if (!removed.empty() || !kept.empty() || file_exists(m_path))
        (void)write(kept);
    return removed;
}

}  // namespace platform
