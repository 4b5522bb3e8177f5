// tools/tsv-probe/batch_edit_command.cpp: `tsv-probe batch-edit
// [Field=TEXT]... FILE...` runs the batch edit over FILEs with the fields
// given ticked (Copyright, Artist, Album, AlbumArtist, Genre, TvShow; an
// empty TEXT clears that property) and every other field left alone, then
// prints each file's properties read back, as `props` does.
#include "commands/batch_edit_command.h"
#include "printed_run.h"
#include "probe.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace batch_edit_probe {

constexpr const char* field_names[te::batch_field_count] = {"Copyright", "Artist",  "Album",
                                                             "AlbumArtist", "Genre", "TvShow"};

// Ticks the field `arg` ("Name=TEXT") names; false when it names none.
bool tick(te::batch_values& values, const char* arg)
{
    const char* equals = std::strchr(arg, '=');
    if (!equals)
        return false;
    const std::string name(arg, equals);
    for (std::size_t i = 0; i < te::batch_field_count; ++i) {
        if (name == field_names[i]) {
            values.ticked[i] = true;
            values.texts[i] = equals + 1;
            return true;
        }
    }
    return false;
}

int run(std::span<char*> args)
{
    te::batch_values values;
    std::vector<te::file_path> files;
    for (char* arg : args) {
        if (files.empty() && std::strchr(arg, '=') && !std::strchr(arg, '/')) {
            if (!tick(values, arg)) {
                std::fprintf(stderr, "tsv-probe batch-edit: no field in \"%s\"\n", arg);
                return 2;
            }
            continue;
        }
        files.emplace_back(probe::absolute_path(arg));
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: tsv-probe batch-edit [Field=TEXT]... FILE...\n");
        return 2;
    }
    probe::printed_run results;
    te::batch_edit_files(files, values, {}, results, results);
    for (const te::file_path& file : files)
        std::printf("%s\n", probe::describe_properties(file.str()).c_str());
    return results.failed ? 1 : 0;
}

const probe::registration reg{"batch-edit", "[Field=TEXT]... FILE...  write the ticked texts, print them read back",
                              &run};

}  // namespace batch_edit_probe
