// tools/tsv-probe/folders_command.cpp: `tsv-probe folders TEXT FOLDER...`
// prints the suggestions the destination entry of the copy and move
// dialogs offers for TEXT when the FOLDERs hold indexed items (a folder
// named twice counts twice), one JSON line each: the score and the parts
// with their kinds (0 key, 1 plain, 2 matched, 3 gap). A typed existing
// folder is listed for its sub-folders as in the program, here at once.
#include "probe.h"

#include "ui/folder_auto_complete.h"

#include <cstdio>

namespace folders_probe {

// The browsing state of the probe: the given folders, tasks run at once.
class probe_places final : public ui::folder_places_i {
public:
    explicit probe_places(std::vector<std::string> folders) : m_folders(std::move(folders)) {}
    std::vector<std::string> root_folders() override { return {}; }
    std::unordered_map<std::string, int> indexed_item_folders() override
    {
        std::unordered_map<std::string, int> counts;
        for (const std::string& folder : m_folders)
            ++counts[folder];
        return counts;
    }
    bool show_hidden() override { return false; }
    void queue_ui(std::function<void()> task) override { task(); }
    void queue_listing(std::function<void()> task) override { task(); }

private:
    std::vector<std::string> m_folders;
};

int run_folders(std::span<char*> args)
{
    if (args.empty()) {
        std::fprintf(stderr, "usage: tsv-probe folders TEXT FOLDER...\n");
        return 2;
    }
    probe_places places(std::vector<std::string>(args.begin() + 1, args.end()));
    auto source = std::make_shared<ui::folder_auto_complete>(places, std::vector<std::string>{});
    source->prepare();
    source->search(args[0], [] {});
    for (const te::text_parts& line : source->results()) {
        std::string parts;
        for (const te::text_part& part : line.parts)
            parts += (parts.empty() ? "" : ",") + std::string("[") + probe::json_quote(part.text) + "," +
                     std::to_string(part.kind) + "]";
        std::printf("{\"score\":%d,\"parts\":[%s]}\n", line.score, parts.c_str());
    }
    return 0;
}

const probe::registration folders("folders", "TEXT FOLDER...   the folder suggestions for TEXT", run_folders);

}  // namespace folders_probe
