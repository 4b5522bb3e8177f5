// tools/tsv-probe/items_command.cpp: `tsv-probe items FOLDER [--hidden]
// [--sort ORDER] [--group] [--query TEXT]` assembles the items of one folder
// as the item index does (listing, metadata scan, sidecars) and prints one
// JSON object per item: name, kind, sidecars and caption. With --group the
// items are sorted in ORDER (0-9 or default, shuffle, size, type, location,
// rating, created, modified, camera, pixels) and grouped, and each group's
// line (titles, key text, display mode) comes before its items; without
// --group the folders and then the files are listed in ORDER. --query
// keeps the items that match the search TEXT and groups for it.
#include "probe.h"

#include "catalogue/browse_actions.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/item_assembler.h"
#include "catalogue/item_grouping.h"
#include "catalogue/item_matching.h"
#include "catalogue/match_memo.h"
#include "catalogue/item_set.h"
#include "catalogue/search.h"
#include "catalogue/search_matcher.h"
#include "catalogue/section_display_modes.h"
#include "foundation/date.h"
#include "media/codecs.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace items_probe {

// The folder test comes first, so the kind of a folder is never looked at. describe_item puts the
// result between quotes without json_quote, so a name added here must need no escaping.
const char* kind_name(const te::drawable_item& item)
{
    if (item.is_folder)
        return "folder";
    switch (item.kind) {
    case te::file_kind::photo: return "photo";
    case te::file_kind::video: return "video";
    case te::file_kind::audio: return "audio";
    case te::file_kind::playlist: return "playlist";
    default: return "other";
    }
}


// Accepts a name or its number: "location" and "4" both stop at i = 4, which is cast straight to
// the enumerator. The table must therefore keep the order of te::sort_order. The comparison is
// exact, so "04" gives nullopt.
std::optional<te::sort_order> parse_order(const char* text)
{
    static const char* const names[] = {"default", "shuffle", "size",     "type",   "location",
                                        "rating",  "created", "modified", "camera", "pixels"};
    for (int i = 0; i < 10; ++i)
        if (std::strcmp(text, names[i]) == 0 || std::to_string(i) == text)
            return static_cast<te::sort_order>(i);
    return std::nullopt;
}

// The items of `folder` with their properties, as a query finds them.
te::item_set assemble(const te::folder_path& folder, bool show_hidden, const te::search_t& query)
{
    te::null_assembler_index index;
    const te::item_assembler assembler(index, folder, show_hidden);
    const te::search_matcher matcher(query);
    te::item_set set;
    for (const auto& [path, listed] : assembler.folders()) {
        auto item = std::make_shared<te::folder_item>(listed);
        if (te::match_folder(matcher, *item))
            set.folders.push_back(std::move(item));
    }
    pix::codecs reader;
    // The memo lives outside the loop, so all files of one call share it.
    te::match_memo memo;
    for (const auto& [path, listed] : assembler.files()) {
        auto item = std::make_shared<te::file_item>(listed);
        // Sidecars are skipped before the scan and get no line of their own; describe_item names
        // them under the item they belong to.
        if (te::is_sidecar(item->kind))
            continue;
        // Fresh for each file, so a failed scan cannot leave the previous file's properties or
        // picture behind.
        prop::set properties;
        pix::image picture;
        bool thumbnail_loaded = false;
        (void)reader.scan_metadata(path, picture, properties);  // unreadable files keep their listing facts
        // The order matters: the scan result is merged into the properties, the item then receives
        // them, and only after that is it matched, so that the search sees the complete
        // properties.
        assembler.merge_scan_result(path, properties, picture, thumbnail_loaded);
        item->set_properties(properties);
        item->match_kind = te::match_item(matcher, *item, &memo);
        // Zero means no match; any other value stays on the item as its match kind.
        if (item->match_kind != 0)
            set.files.push_back(std::move(item));
    }
    return set;
}

// Returns 2 so that callers can pass it on as the exit status; a missing folder gives 1 instead.
int usage()
{
    std::fprintf(stderr, "usage: tsv-probe items FOLDER [--hidden] [--query TEXT] [--sort ORDER] [--group]\n");
    return 2;
}

int run(std::span<char*> args)
{
    if (args.empty())
        return usage();
    bool hidden = false;
    bool grouped = false;
    te::sort_order order = te::sort_order::standard;
    te::search_t query;
    // Starts at 1 because args[0] is taken as the folder, whatever it looks like. An option that
    // needs a value but comes last, as in "DIR --sort", fails its i + 1 test and ends in usage().
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string option = args[i];
        if (option == "--hidden") {
            hidden = true;
        } else if (option == "--group") {
            grouped = true;
        } else if (option == "--sort" && i + 1 < args.size()) {
            const auto parsed = parse_order(args[++i]);
            if (!parsed)
                return usage();
            order = *parsed;
        } else if (option == "--query" && i + 1 < args.size()) {
            // Replaces the whole query, so the last --query wins.
            query = te::search_t::parse(args[++i]);
        } else {
            return usage();
        }
    }
    const te::folder_path folder(probe::absolute_path(args[0]));
    if (!folder.exists()) {
        std::fprintf(stderr, "tsv-probe items: %s is not a folder\n", args[0]);
        return 1;
    }
    // Done after the options are parsed, since --query would overwrite the selector. Only a query
    // that names no place of its own gets the folder.
    if (query.selectors.empty())
        query.selectors.push_back(te::item_selector{folder});
    te::item_set set = assemble(folder, hidden, query);
    if (!grouped) {
        te::sort_folders(order, set.folders);
        te::sort_group_items(order, set.files, /*reverse=*/false);
        for (const auto& item : set.items())
            std::printf("%s\n", probe::describe_item(item).c_str());
        return 0;
    }
    probe::print_groups(set, query, order);
    return 0;
}

// Constructed before main runs, which enters the command in the table where main looks it up by
// name.
const probe::registration reg{"items", "FOLDER [--hidden] [--query TEXT] [--sort ORDER] [--group]  assembled items as JSON lines",
                              &run};

}  // namespace items_probe

std::string probe::describe_item(const std::shared_ptr<te::drawable_item>& item)
{
    te::item_info info;
    item->display_info(info);
    std::string sidecars;
    if (!item->is_folder) {
        te::item_set one;
        // The cast relies on each item that is not a folder being a file_item. In a set of one,
        // the first path is the file itself, so sidecars start at index 1 and the comma at index
        // 2.
        one.files.push_back(std::static_pointer_cast<te::file_item>(item));
        const auto paths = one.file_paths(/*with_sidecars=*/true);
        for (std::size_t i = 1; i < paths.size(); ++i)
            sidecars += (i > 1 ? "," : "") + probe::json_quote(paths[i].name().c_str());
    }
    return "{\"name\":" + probe::json_quote(item->name.c_str()) + ",\"kind\":\"" + items_probe::kind_name(*item)
        + "\",\"sidecars\":[" + sidecars + "],\"caption\":{\"title\":" + probe::json_quote(info.title)
        + ",\"details\":" + probe::json_quote(info.details) + ",\"icon\":" + std::to_string(info.icon)
        + ",\"size\":" + std::to_string(info.size) + "}}";
}

void probe::print_groups(const te::item_set& set, const te::search_t& query, te::sort_order order)
{
    te::null_browse_actions actions;
    te::section_display_modes modes;
    std::vector<std::shared_ptr<te::item_break>> groups;
    // Today's day number goes into the grouping, so the same folder may group differently on
    // another day.
    te::build_groups(set, groups, actions, query, order, modes, te::date_t::now().day_number());
    print_group_list(groups);
}

void probe::print_group_list(const std::vector<std::shared_ptr<te::item_break>>& groups)
{
    for (const auto& group : groups) {
        std::string titles;
        // The comma test looks at the text so far. An empty title still adds its two quotes, so
        // the next title is separated correctly.
        for (const std::string& title : group->titles)
            titles += (titles.empty() ? "" : ",") + json_quote(title);
        std::printf("{\"group\":[%s],\"key\":%s,\"mode\":%d,\"items\":%zu}\n", titles.c_str(),
                    json_quote(group->key_text).c_str(), group->display_mode, group->items.size());
        for (const auto& item : group->items)
            std::printf("%s\n", describe_item(item).c_str());
    }
}
