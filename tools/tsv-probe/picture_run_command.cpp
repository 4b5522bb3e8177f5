// tools/tsv-probe/picture_run_command.cpp: the picture commands' runs from
// a shell, without their dialogs:
//   tsv-probe resize SIZE FOLDER PHOTO...       copies fitted into SIZE (FOLDER made)
//   tsv-probe rotate cw|ccw PHOTO...            turned in place
//   tsv-probe convert-copies FOLDER FILE...     JPEG, MP4 and M4A copies (FOLDER made)
//   tsv-probe combine OUT.pdf PHOTO...          one PDF page per photo
// Each item's outcome is printed as it is recorded, then the closing
// message, if any.
#include "commands/combine_command.h"
#include "commands/convert_command.h"
#include "commands/resize_command.h"
#include "commands/rotate_command.h"
#include "foundation/status.h"
#include "printed_run.h"
#include "probe.h"
#include "web/pdf_file.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace picture_run_probe {

using probe::printed_run;

std::vector<te::file_path> paths(std::span<char*> args)
{
    std::vector<te::file_path> out;
    for (char* arg : args)
        out.push_back(te::file_path(probe::absolute_path(arg)));
    return out;
}

int run_resize(std::span<char*> args)
{
    if (args.size() < 3)
        return 2;
    printed_run run;
    te::resize_job job{paths(args.subspan(2)), te::folder_path(probe::absolute_path(args[1])),
                       std::atoi(args[0]), 90};
    if (!job.destination.ensure_exists()) {
        std::fprintf(stderr, "cannot make %s\n", args[1]);
        return 1;
    }
    (void)te::resize_photos(job, run, run);
    return run.failed ? 1 : 0;
}

int run_rotate(std::span<char*> args)
{
    if (args.size() < 2)
        return 2;
    printed_run run;
    te::rotate_photos(paths(args.subspan(1)), std::string(args[0]) == "cw", 90, run, run);
    return run.failed ? 1 : 0;
}

int run_convert(std::span<char*> args)
{
    if (args.size() < 2)
        return 2;
    printed_run run;
    const te::convert_job job{paths(args.subspan(1)), te::folder_path(probe::absolute_path(args[0])), 0, 0};
    if (!job.destination.ensure_exists()) {
        std::fprintf(stderr, "cannot make %s\n", args[0]);
        return 1;
    }
    (void)te::convert_files(job, run, run);
    return run.failed ? 1 : 0;
}

int run_combine(std::span<char*> args)
{
    if (args.size() < 2)
        return 2;
    printed_run run;
    te::pdf_file pdf(612, 792);
    te::combine_photos({paths(args.subspan(1)), te::file_path(probe::absolute_path(args[0])), 90}, pdf, run, run);
    std::printf("pages %zu\n", pdf.page_count());
    return run.failed ? 1 : 0;
}

const probe::registration resize_registration("resize", "resize SIZE FOLDER PHOTO...", run_resize);
const probe::registration rotate_registration("rotate", "rotate cw|ccw PHOTO...", run_rotate);
const probe::registration convert_registration("convert-copies", "convert-copies FOLDER FILE...", run_convert);
const probe::registration combine_registration("combine", "combine OUT.pdf PHOTO...", run_combine);

}  // namespace picture_run_probe
