// tools/tsv-probe/open_with_command.cpp: `tsv-probe open-with FILE [TYPED]
// [--recent NAME]... [--launch]` lists the programs "Open with" offers for
// FILE's extension from the desktop's registry (the desktop entries under
// XDG_DATA_HOME and XDG_DATA_DIRS), best first, as the command scores and
// filters them, one JSON line each; with --launch the first one is started
// with FILE, as the command starts the program chosen.
#include "probe.h"

#include "commands/applications_auto_complete.h"

#include <cstdio>
#include <cstring>

namespace open_with_probe {

int run_open_with(std::span<char*> args)
{
    std::string file;
    std::string typed;
    std::vector<std::string> recent;
    bool launch = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (std::strcmp(args[i], "--recent") == 0 && i + 1 < args.size())
            recent.emplace_back(args[++i]);
        else if (std::strcmp(args[i], "--launch") == 0)
            launch = true;
        else if (file.empty())
            file = probe::absolute_path(args[i]);
        else
            typed = args[i];
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: tsv-probe open-with FILE [TYPED] [--recent NAME]... [--launch]\n");
        return 2;
    }
    const auto registry = platform::make_desktop_application_registry();
    const auto dot = file.rfind('.');
    const std::string extension = dot == std::string::npos || file.find('/', dot) != std::string::npos ? "" : file.substr(dot);
    const te::applications_auto_complete programs(*registry, extension, recent, [](std::function<void()> task) { task(); });
    const std::vector<te::text_parts> lines = programs.matches(typed);
    for (const te::text_parts& line : lines) {
        std::string matched = "[";
        for (const te::text_part& part : line.parts)
            if (part.kind == te::text_part::matched)
                matched += (matched.size() > 1 ? "," : "") + probe::json_quote(part.text);
        std::printf("{\"name\":%s,\"id\":%s,\"score\":%d,\"matched\":%s]}\n", probe::json_quote(line.text).c_str(),
                    probe::json_quote(programs.handlers().at(line.text).id).c_str(), line.score, matched.c_str());
    }
    if (!launch)
        return 0;
    if (lines.empty()) {
        std::fprintf(stderr, "open-with: no program for %s\n", file.c_str());
        return 1;
    }
    const std::string& id = programs.handlers().at(lines.front().text).id;
    const platform::io_result started = registry->launch(id, {file});
    std::printf("{\"launched\":%s,\"ok\":%s}\n", probe::json_quote(id).c_str(), started ? "true" : "false");
    return started ? 0 : 1;
}

const probe::registration open_with("open-with", "FILE [TYPED] [--recent NAME]... [--launch]   programs offered to open FILE",
                                    run_open_with);

}  // namespace open_with_probe
