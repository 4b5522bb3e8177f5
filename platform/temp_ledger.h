// platform/temp_ledger.h: the ledger of the program's long-lived temporary
// files (a conversion's new file grows for minutes under a hidden name
// beside its target). A run that ends abruptly (killed, crashed, the power
// cut) cannot remove them, so each is listed here, with the process that
// made it, while it exists; the next start removes every listed file whose
// process is gone and whose name is one the program gives its temporary
// files (".tessavorin-..."), and nothing else.
//
// The ledger is a text file, one "PID<tab>PATH" line per file, rewritten
// whole (temporary name, flush, rename) on each change. Threads: any; a
// mutex makes each call atomic within the process.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

class temp_ledger {
public:
    // A ledger kept in the file `path` (its folder must exist).
    explicit temp_ledger(std::string path);

    // Lists `temp` as this process's. False when the ledger cannot be
    // written (the file is then not listed).
    [[nodiscard]] bool add(const std::string& temp);

    // Strikes `temp` off the ledger (once it is renamed into place or
    // removed). Nothing when it is not listed.
    void remove(const std::string& temp);

    // Removes the files listed by processes that no longer run, when their
    // name begins ".tessavorin-", and strikes them off; lines of running
    // processes stay. The paths removed, in ledger order.
    std::vector<std::string> sweep();

private:
    struct line {
        long pid = 0;
        std::string path;
    };
    std::vector<line> read() const;
    [[nodiscard]] bool write(const std::vector<line>& lines) const;

    const std::string m_path;
    std::mutex m_lock;
};

// The run's ledger, which the program's start sets for as long as the
// scope lives (null before, after, and in tools and tests that set none):
// writers that make full-size private copies of a file list them there, so
// that a copy a killed run left behind is removed at the next start.
temp_ledger* run_ledger();

class run_ledger_scope {
public:
    explicit run_ledger_scope(temp_ledger& ledger);
    ~run_ledger_scope();
    run_ledger_scope(const run_ledger_scope&) = delete;
    run_ledger_scope& operator=(const run_ledger_scope&) = delete;
};

// Lists the temporary file `temp` in the run's ledger (when there is one)
// while it lives, and strikes it off when it ends (once the file is renamed
// into place or removed). An unlisted file is written all the same.
class listed_temp {
public:
    explicit listed_temp(std::string temp);
    ~listed_temp();
    listed_temp(const listed_temp&) = delete;
    listed_temp& operator=(const listed_temp&) = delete;

private:
    temp_ledger* m_ledger = nullptr;
    std::string m_temp;
};

}  // namespace platform
