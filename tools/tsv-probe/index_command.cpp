// tools/tsv-probe/index_command.cpp: `tsv-probe index FOLDER --db FILE`
// reads every photo, video and audio file under FOLDER as the indexer does
// (metadata, sidecars, embedded picture, signature) into the item index and
// writes it to the metadata database FILE (its extension becomes ".db").
// Prints one JSON line per file and a closing line with the counts.
//
// `tsv-probe query --db FILE [--folder FOLDER]... [--sort ORDER] 'QUERY'`
// loads the database and answers QUERY from it (FOLDERs are the indexed
// folders searched when the query names none), printing the groups and
// their items as JSON lines.
#include "probe.h"

#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/index_folders.h"
#include "catalogue/item_assembler.h"
#include "catalogue/search.h"
#include "media/codecs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool is_indexed_kind(te::file_kind kind)
{
    return kind == te::file_kind::photo || kind == te::file_kind::video || kind == te::file_kind::audio;
}

// Opens the database FILE over `index`; false, with a message, when it
// stays closed.
bool open_database(te::database& db, const std::string& file)
{
    const te::file_path path(file);
    try {
        db.open(path.folder().is_empty() ? te::folder_path(".") : path.folder(), path.name().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tsv-probe: %s: %s\n", file.c_str(), error.what());
        return false;
    }
    if (db.is_open())
        return true;
    std::fprintf(stderr, "tsv-probe: %s cannot be opened\n", file.c_str());
    return false;
}

// Reads one file into the index; returns its JSON line.
std::string index_file(te::item_index_state& index, codecs& reader, const te::item_assembler& assembler,
                       const te::file_path& path, const te::listed_file& listed)
{
    prop::set properties;
    pix::image picture;
    bool thumbnail_loaded = false;
    const bool read = reader.scan_metadata(path, picture, properties);
    assembler.merge_scan_result(path, properties, picture, thumbnail_loaded);
    te::image_signature signature;
    const te::file_kind kind = te::file_type::find(path.name().c_str()).kind;
    if ((kind == te::file_kind::photo || kind == te::file_kind::video) && picture.is_complete())
        signature = reader.image_signature(picture);
    const te::item_row_key key{path.name(), listed.modified.value(), static_cast<std::int64_t>(listed.size)};
    index.update_properties(path.folder(), key, properties, signature, picture);
    return "{\"path\":" + probe::json_quote(path.str()) + ",\"read\":" + (read ? "true" : "false") +
           ",\"properties\":" + std::to_string(properties.size()) + ",\"signature\":" +
           (signature.is_empty() ? "null" : "\"" + signature.to_hex() + "\"") + "}";
}

int index_usage()
{
    std::fprintf(stderr, "usage: tsv-probe index FOLDER --db FILE\n");
    return 2;
}

int run_index(std::span<char*> args)
{
    if (args.size() != 3 || std::strcmp(args[1], "--db") != 0)
        return index_usage();
    const te::folder_path root(args[0]);
    if (!root.exists()) {
        std::fprintf(stderr, "tsv-probe index: %s is not a folder\n", args[0]);
        return 1;
    }
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index(context);
    te::database db(index, context);
    if (!open_database(db, args[2]))
        return 1;
    codecs reader;
    std::vector<te::folder_path> pending{root};
    std::vector<te::item_row_key> found;
    while (!pending.empty()) {
        const te::folder_path folder = pending.back();
        pending.pop_back();
        const te::item_assembler assembler(index, folder, /*show_hidden=*/false);
        for (const auto& [sub, listed] : assembler.folders())
            pending.push_back(sub);
        for (const auto& [path, listed] : assembler.files()) {
            if (!is_indexed_kind(te::file_type::find(path.name().c_str()).kind))
                continue;
            std::printf("%s\n", index_file(index, reader, assembler, path, listed).c_str());
            found.push_back({path.name(), listed.modified.value(), static_cast<std::int64_t>(listed.size)});
        }
    }
    db.flush_writes();
    db.cleanup(found);
    std::printf("{\"indexed\":%zu,\"stored\":%zu,\"errors\":%d}\n", found.size(), index.stored_count(), db.errors());
    return db.errors() == 0 ? 0 : 1;
}

int query_usage()
{
    std::fprintf(stderr, "usage: tsv-probe query --db FILE [--folder FOLDER]... [--sort ORDER] QUERY\n");
    return 2;
}

int run_query(std::span<char*> args)
{
    std::string file;
    te::index_folders folders;
    te::sort_order order = te::sort_order::standard;
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string option = args[i];
        if (option == "--db" && i + 1 < args.size()) {
            file = args[++i];
        } else if (option == "--folder" && i + 1 < args.size()) {
            folders.included.insert(te::folder_path(args[++i]));
        } else if (option == "--sort" && i + 1 < args.size()) {
            order = static_cast<te::sort_order>(std::atoi(args[++i]) % 10);
        } else if (text.empty()) {
            text = option;
        } else {
            return query_usage();
        }
    }
    if (file.empty())
        return query_usage();
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index(context);
    te::database db(index, context);
    if (!open_database(db, file))
        return 1;
    const te::search_t query = te::search_t::parse(text);
    te::query_inputs inputs;
    inputs.folders = &folders;
    te::item_flag_map flags;
    inputs.flags = &db.load_item_flags(flags);
    const te::item_set result = index.query_items(query, inputs);
    std::printf("{\"query\":%s,\"folders\":%zu,\"files\":%zu}\n", probe::json_quote(query.text()).c_str(),
                result.folders.size(), result.files.size());
    probe::print_groups(result, query, order);
    return 0;
}

const probe::registration index_reg{"index", "FOLDER --db FILE  read a folder into the metadata database", &run_index};
const probe::registration query_reg{"query", "--db FILE [--folder FOLDER]... [--sort N] QUERY  answer a query from the database",
                                    &run_query};

}  // namespace
