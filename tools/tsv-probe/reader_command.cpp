// tools/tsv-probe/reader_command.cpp: `tsv-probe reader FILE...` prints, for
// each file, one JSON object on one line: the path, the reader that the
// file-type table picks for it, whether that reading went to the end, how
// many properties it found, and the bytes the reading took from the file
// (the process's read calls over it, /proc/self/io's rchar).
#include "probe.h"

#include "foundation/file_path.h"
#include "media/format_readers.h"
#include "metadata/image.h"
#include "metadata/property_set.h"
#include "platform/process_io.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace reader_probe {

std::string describe(const std::string& path)
{
    const te::file_path file(probe::absolute_path(path.c_str()));
    const te::file_type type = te::file_type::find(file.name().c_str());
    const auto rows = te::format_readers();
    const auto index = static_cast<std::size_t>(type.reader);
    const char* reader = index < rows.size() ? rows[index].name : "none";
    pix::image picture;
    prop::set set;
    const std::uint64_t before = platform::process_io().read_call_bytes;
    const bool done = te::read_file_metadata(file, picture, set).ok();
    const std::uint64_t read = platform::process_io().read_call_bytes - before;
    return "{\"path\":" + probe::json_quote(path) + ",\"reader\":" + probe::json_quote(reader)
        + ",\"done\":" + (done ? "true" : "false") + ",\"properties\":" + std::to_string(set.size())
        + ",\"picture\":" + (picture.is_complete() ? "true" : "false")
        + ",\"bytes_read\":" + std::to_string(read) + "}";
}

int run(std::span<char*> args)
{
    if (args.empty()) {
        std::fprintf(stderr, "usage: tsv-probe reader FILE...\n");
        return 2;
    }
    for (const char* path : args)
        std::printf("%s\n", describe(path).c_str());
    return 0;
}

const probe::registration reg{"reader", "FILE...  the metadata reader of each file and what it read", &run};

}  // namespace reader_probe
