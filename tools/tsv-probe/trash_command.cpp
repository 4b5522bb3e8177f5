// tools/tsv-probe/trash_command.cpp: `tsv-probe trash PATH...` moves each
// PATH to the desktop's Trash as Delete does (the home trash, or the trash
// of the PATH's own volume) and prints one JSON line each: where it went
// and its info file, or why it stayed.
#include "probe.h"

#include "platform/trash.h"

#include <cstdio>

namespace trash_probe {

int run_trash(std::span<char*> args)
{
    if (args.empty()) {
        std::fprintf(stderr, "usage: tsv-probe trash PATH...\n");
        return 2;
    }
    int status = 0;
    for (const char* arg : args) {
        const std::string path = probe::absolute_path(arg);
        const auto trashed = platform::move_to_trash(path);
        if (trashed) {
            std::printf("{\"path\":%s,\"trashed\":%s,\"info\":%s}\n", probe::json_quote(path).c_str(),
                        probe::json_quote(trashed->files_path).c_str(), probe::json_quote(trashed->info_path).c_str());
        } else {
            std::printf("{\"path\":%s,\"error\":%s}\n", probe::json_quote(path).c_str(),
                        probe::json_quote(trashed.text()).c_str());
            status = 1;
        }
    }
    return status;
}

const probe::registration trash("trash", "PATH...   move files or folders to the Trash", run_trash);

}  // namespace trash_probe
