// tools/tsv-probe/rotate_command.cpp: `tsv-probe rotate cw|ccw [--quality
// N] FILE...` turns each photo a quarter turn and writes it over the
// original, as the Rotate Clockwise and Rotate Anti-Clockwise commands do
// after their dialog ("Quality" 90 unless given). Prints each outcome, then
// every file's stored size and EXIF orientation read back.
#include "commands/rotate_command.h"
#include "foundation/file_path.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "printed_run.h"
#include "probe.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace rotate_probe {

int usage()
{
    std::fprintf(stderr, "usage: tsv-probe rotate cw|ccw [--quality N] FILE...\n");
    return 2;
}

int run(std::span<char*> args)
{
    if (args.empty() || (std::strcmp(args[0], "cw") != 0 && std::strcmp(args[0], "ccw") != 0))
        return usage();
    const bool clockwise = std::strcmp(args[0], "cw") == 0;
    int quality = 90;
    std::size_t first = 1;
    if (args.size() > 2 && std::strcmp(args[1], "--quality") == 0) {
        const std::string_view text(args[2]);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), quality);
        if (error != std::errc() || end != text.data() + text.size() || quality < 1 || quality > 100)
            return usage();
        first = 3;
    }
    if (first >= args.size())
        return usage();
    std::vector<te::file_path> files;
    for (char* arg : args.subspan(first))
        files.emplace_back(probe::absolute_path(arg));
    probe::printed_run results;
    te::rotate_photos(files, clockwise, quality, results, results);
    for (const te::file_path& file : files) {
        pix::codecs codecs;
        prop::set properties;
        const auto picture = codecs.load_image(file, properties);
        std::printf("%s %ux%u orientation %d\n", file.name().c_str(), picture ? picture->width() : 0u,
                    picture ? picture->height() : 0u, properties.get_int(prop::orientation, 0));
    }
    return results.failed ? 1 : 0;
}

const probe::registration reg{"rotate", "cw|ccw [--quality N] FILE...  turn photos a quarter, as the commands do",
                              &run};

}  // namespace rotate_probe
