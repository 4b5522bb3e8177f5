// tools/tsv-probe/print_command.cpp: `tsv-probe print OUT.pdf PHOTO...`
// prints the photos the way "Print" does after its dialog (one a page,
// upright, fitted within half-inch margins, centred), on a printer that
// writes the PDF file OUT.pdf. Prints one JSON line with the page count.
#include "probe.h"

#include "commands/picture_handoff_commands.h"

#include <QGuiApplication>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>

namespace print_probe {

int run_print(std::span<char*> args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tsv-probe print OUT.pdf PHOTO...\n");
        return 2;
    }
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string out = probe::absolute_path(args[0]);
    printer.setOutputFileName(QString::fromStdString(out));
    std::vector<te::file_path> photos;
    for (char* arg : args.subspan(1))
        photos.emplace_back(probe::absolute_path(arg));
    const int pages = te::print_pictures(printer, photos);
    std::printf("{\"file\":%s,\"pages\":%d}\n", probe::json_quote(out).c_str(), pages);
    return pages == static_cast<int>(photos.size()) ? 0 : 1;
}

const probe::registration print("print", "OUT.pdf PHOTO...   print photos to a PDF file", run_print);

}  // namespace print_probe
