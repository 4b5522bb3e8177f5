// tools/tsv-probe/import_command.cpp: `tsv-probe drives` prints the
// removable drives the import dialog offers, one JSON line each (root,
// display, details, used bytes); `tsv-probe import [--move] SOURCE DEST`
// imports SOURCE into year and day folders under DEST as the import does
// and prints each file's outcome, then the closing message and the folder
// the view would show.
#include "probe.h"

#include "commands/drive_list.h"
#include "commands/import_command.h"
#include "foundation/status.h"

#include <cstdio>
#include <cstring>

namespace import_probe {

// Prints each outcome as it is recorded.
class printed_run final : public te::results_i, public te::status_i {
public:
    void progress(int, int) override {}
    void message(std::string_view) override {}
    void complete_with_message(std::string_view text) override { closing = text; }
    bool is_cancelled() override { return false; }
    void start_item(std::string_view) override {}
    void record(std::string_view text, te::item_outcome outcome) override
    {
        static const char* const names[] = {"imported", "failed", "ignored", "read-only"};
        std::printf("{\"file\":%s,\"outcome\":\"%s\"}\n", probe::json_quote(std::string(text)).c_str(),
                    names[static_cast<int>(outcome)]);
    }
    void record_success(std::string_view text, bool ok) override
    {
        record(text, ok ? te::item_outcome::processed : te::item_outcome::failed);
    }
    bool has_failures() override { return false; }
    void complete() override {}
    void item_progress(std::string_view, int, int, int, int) override {}

    std::string closing;
};

int run_drives(std::span<char*>)
{
    for (const te::drive_info& drive : te::list_drives(platform::system_removable_volumes(), /*count_files=*/true))
        std::printf("{\"root\":%s,\"display\":%s,\"details\":%s,\"used\":%llu}\n", probe::json_quote(drive.root).c_str(),
                    probe::json_quote(drive.display).c_str(), probe::json_quote(drive.details).c_str(),
                    static_cast<unsigned long long>(drive.used));
    return 0;
}

int run_import(std::span<char*> args)
{
    const bool move = !args.empty() && std::strcmp(args[0], "--move") == 0;
    if (move)
        args = args.subspan(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tsv-probe import [--move] SOURCE DEST\n");
        return 2;
    }
    printed_run run;
    const auto shown = te::import_files({probe::absolute_path(args[0]), probe::absolute_path(args[1]), move}, nullptr,
                                        run, run, [](int total) { std::printf("{\"files\":%d}\n", total); });
    std::printf("{\"message\":%s,\"shown\":%s}\n", probe::json_quote(run.closing).c_str(),
                probe::json_quote(shown ? shown->str() : "").c_str());
    return 0;
}

const probe::registration drives_registration("drives", "   the removable drives an import offers", run_drives);
const probe::registration import_registration("import", "[--move] SOURCE DEST   import into year and day folders", run_import);

}  // namespace import_probe
