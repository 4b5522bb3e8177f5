// tools/tsv-probe/scan_command.cpp: `tsv-probe scan FOLDER [--device NAME]
// [--resolution DPI] [--grey]` scans a picture through SANE the way "Scan"
// does (the first device unless one is named) and saves it into FOLDER as
// "Scan.png" (a taken name gets a number). Prints one JSON line: the
// devices, the one used, the file saved and its size, or the message the
// command shows ("Could not connect to scanner", "Scanner reported an
// error"). SANE_CONFIG_DIR chooses the backends.
#include "probe.h"

#include "commands/picture_handoff_commands.h"
#include "platform/scanner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace scan_probe {

int run_scan(std::span<char*> args)
{
    std::string folder;
    platform::scan_request request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (std::strcmp(args[i], "--device") == 0 && i + 1 < args.size())
            request.device = args[++i];
        else if (std::strcmp(args[i], "--resolution") == 0 && i + 1 < args.size())
            request.resolution = std::atoi(args[++i]);
        else if (std::strcmp(args[i], "--grey") == 0)
            request.colour = false;
        else
            folder = probe::absolute_path(args[i]);
    }
    if (folder.empty() || request.resolution <= 0) {
        std::fprintf(stderr, "usage: tsv-probe scan FOLDER [--device NAME] [--resolution DPI] [--grey]\n");
        return 2;
    }
    const auto scanner = platform::make_sane_scanner();
    const std::vector<platform::scanner_device> devices = scanner->devices();
    std::string listed = "[";
    for (const auto& device : devices)
        listed += (listed.size() > 1 ? "," : "") + probe::json_quote(device.name);
    listed += "]";
    if (devices.empty()) {
        std::printf("{\"devices\":[],\"message\":\"Could not connect to scanner\"}\n");
        return 1;
    }
    if (request.device.empty())
        request.device = devices.front().name;
    const std::atomic<bool> running{false};
    const platform::result<QImage> outcome = scanner->scan(request, running);
    if (!outcome) {
        const char* message = outcome.error().error == ENODEV ? "Could not connect to scanner"
                                                                : "Scanner reported an error";
        std::printf("{\"devices\":%s,\"device\":%s,\"message\":\"%s\",\"detail\":%s}\n", listed.c_str(),
                    probe::json_quote(request.device).c_str(), message, probe::json_quote(outcome.text()).c_str());
        return 1;
    }
    const std::optional<std::string> saved = te::save_scan(*outcome, folder);
    if (!saved) {
        std::printf("{\"devices\":%s,\"message\":\"Failed to save image.\"}\n", listed.c_str());
        return 1;
    }
    std::printf("{\"devices\":%s,\"device\":%s,\"saved\":%s,\"size\":[%d,%d],\"colour\":%s}\n", listed.c_str(),
                probe::json_quote(request.device).c_str(), probe::json_quote(*saved).c_str(),
                outcome->width(), outcome->height(), outcome->isGrayscale() ? "false" : "true");
    return 0;
}

const probe::registration scan("scan", "FOLDER [--device NAME] [--resolution DPI] [--grey]   scan into FOLDER",
                               run_scan);

}  // namespace scan_probe
