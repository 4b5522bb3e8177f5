// tools/tsv-probe/crash_report_command.cpp: `tsv-probe crash-report
// [FOLDER] [--paths]` lists the crash records in FOLDER (default: the
// record folder in the data folder) and prints one JSON line per record:
// its file, the signal, the files that were being read and the exact report
// text that would be sent (file paths hidden unless --paths). Sends and
// removes nothing.
#include "probe.h"

#include "foundation/known_folders.h"
#include "shell/crash_reports.h"

#include <cstdio>
#include <cstring>

namespace crash_report_probe {

int run_crash_report(std::span<char*> args)
{
    te::report_privacy privacy = te::current_user_privacy();
    te::folder_path folder = te::known_folders::app_data().combine(te::crash_record_folder_name);
    for (char* arg : args) {
        if (std::strcmp(arg, "--paths") == 0)
            privacy.include_paths = true;
        else
            folder = te::folder_path::from_text(probe::absolute_path(arg).c_str());
    }
    for (const te::pending_crash& crash : te::find_crash_records(folder)) {
        std::string files;
        for (const std::string& file : crash.record.files)
            files += (files.empty() ? "" : ",") + probe::json_quote(file);
        std::printf("{\"record\":%s,\"signal\":%s,\"files\":[%s],\"report\":%s}\n",
                    probe::json_quote(crash.record_file.str()).c_str(),
                    probe::json_quote(te::signal_name(crash.record.signal)).c_str(), files.c_str(),
                    probe::json_quote(te::crash_report_text(crash.record, privacy)).c_str());
    }
    return 0;
}

const probe::registration crash_report("crash-report", "[FOLDER] [--paths]   the reports earlier crashes left",
                                       run_crash_report);

}  // namespace crash_report_probe
