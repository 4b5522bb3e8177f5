// shell/crash_handler.h: what the program does when it crashes.
//
// While a crash_handler lives, a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) runs, inside the signal handler and with
// async-signal-safe calls only:
//  1. the paths of the files being read (the crash list's in-progress
//     slots) are appended to the list file, one a line; with none, the list
//     file is not touched (not even made);
//  2. a crash record (foundation/crash_record.h) is written to a new file
//     "Tessavorin-<version>-<YYYYMMDD-HHMMSS>.dmp" in the record folder:
//     the signal, the start and crash times, the memory figures, the job
//     counters, those paths, a backtrace and the error log.
// Then the signal takes its default action. Nothing is sent from there:
// the next start finds the record (crash_reports.h). Every path is
// formatted when the handler is made. One handler per process; main thread.
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"

#include "foundation/program_version.h"

#include <string>

namespace te {

class app_context;
class crash_file_list;

// The name the list of files that crashed has in the data folder.
inline constexpr char crash_list_name[] = "files_that_crash_tessavorin.txt";

// Step 1 of a crash: appends the paths of `list`'s files in progress to the
// file `list_file`, one a line, with async-signal-safe calls only; with none
// in progress the file is not opened (nor made). A file that cannot be
// opened is skipped silently.
void append_files_in_progress(const crash_file_list& list, const char* list_file);

// "Test crash report": writes a record as a crash would (the files being
// read, the counters, this thread's backtrace and the log), with the signal
// test_crash_signal, so that the next start offers its report. Nothing
// ends. False when no handler is installed or the record file cannot be
// made (one record a second). User-interface thread.
[[nodiscard]] bool write_test_crash_record();

class crash_handler final : public no_copy {
public:
    // Installs the handler for `context` (which must outlive it), writing
    // records into `record_folder` (made, mode 0700, when missing) and
    // appending to `list_file`. When a path is too long or the signals
    // cannot be caught, installed() is false and a crash is not recorded.
    crash_handler(app_context& context, const folder_path& record_folder, const file_path& list_file);

    // Puts the previous signal actions back.
    ~crash_handler() override;

    bool installed() const { return m_installed; }

private:
    bool m_installed = false;
};

}  // namespace te
