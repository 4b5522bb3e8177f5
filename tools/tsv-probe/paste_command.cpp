// tools/tsv-probe/paste_command.cpp: `tsv-probe paste copy|move FOLDER
// LIST` pastes the files of LIST (a text/uri-list or GNOME copied-files
// text, as another program offers them) into FOLDER the way the program
// does: local files only, numbered names on collision, nothing replaced.
// Prints one JSON line: the paths placed, the addresses refused and each
// failure.
#include "probe.h"

#include "foundation/uri_list.h"
#include "platform/file_transfer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace paste_probe {

std::string json_list(const std::vector<std::string>& texts)
{
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += (i ? "," : "") + probe::json_quote(texts[i]);
    return out + "]";
}

int run_paste(std::span<char*> args)
{
    if (args.size() != 3 || (std::string(args[0]) != "copy" && std::string(args[0]) != "move")) {
        std::fprintf(stderr, "usage: tsv-probe paste copy|move FOLDER LIST\n");
        return 2;
    }
    std::ifstream file(args[2], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "paste: cannot read %s\n", args[2]);
        return 1;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    const bool gnome = text.rfind("copy\n", 0) == 0 || text.rfind("cut\n", 0) == 0;
    const str::uri_paths offered = gnome ? str::parse_copied_files(text).files : str::parse_uri_list(text);
    const platform::transfer_report result =
        platform::transfer_into(offered.paths, args[1], std::string(args[0]) == "move");
    std::string failures = "[";
    for (std::size_t i = 0; i < result.failures.size(); ++i)
        failures += std::string(i ? "," : "") + "{\"path\":" + probe::json_quote(result.failures[i].path) +
                    ",\"reason\":" + probe::json_quote(result.failures[i].reason) + "}";
    std::printf("{\"placed\":%s,\"refused\":%s,\"failures\":%s]}\n", json_list(result.placed).c_str(),
                json_list(offered.refused).c_str(), failures.c_str());
    return result.failures.empty() && offered.refused.empty() ? 0 : 1;
}

const probe::registration paste("paste", "copy|move FOLDER LIST   paste the files of a URI list into FOLDER",
                                run_paste);

}  // namespace paste_probe
