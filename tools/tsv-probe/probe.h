// tools/tsv-probe/probe.h: the sub-command registry of the developer probe.
// Each sub-command lives in its own file and registers itself with a static
// `probe::registration`; main() dispatches on the first argument.
#pragma once

#include "catalogue/sort_order.h"
#include "metadata/property_set.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace te {
class database;
class drawable_item;
class item_break;
class item_set;
struct search_t;
}  // namespace te

namespace probe {

// Runs one sub-command with the arguments after its name; returns the exit code.
using command_fn = int (*)(std::span<char*> args);

struct registration {
    registration(const char* name, const char* usage, command_fn run);
};

// A path given on the command line, taken relative to the working folder:
// absolute and lexically normal; `text` itself when the working folder
// cannot be read.
std::string absolute_path(const char* text);

// Text written as a JSON string literal, quotes included. Bytes that are
// not part of valid UTF-8 (file names may hold any byte) are written as
// \u00XX, the character of their Latin-1 reading, so the result is strict
// JSON.
std::string json_quote(const std::string& text);

// One JSON line of the file's path, detected format, size and every
// property read back by the program's readers (the form `props` prints).
std::string describe_properties(const std::string& path);

// The non-empty entries of `set` as one JSON object, names to shown texts.
std::string properties_json(const prop::set& set);

// One JSON object of an item: name, kind, sidecars and caption.
std::string describe_item(const std::shared_ptr<te::drawable_item>& item);

// The items of `set` grouped for `query` in `order`: each group's line
// (titles, key text, display mode, item count), then its items.
void print_groups(const te::item_set& set, const te::search_t& query, te::sort_order order);

// Opens the metadata database FILE (its extension made ".db") and loads its
// rows into the database's index; false, with a message on stderr (the file
// and the system's reason), when it stays closed. A damaged file replaced
// is told on stderr too.
bool open_database(te::database& db, const std::string& file);

// Each group's line, then its items, of groups already built.
void print_group_list(const std::vector<std::shared_ptr<te::item_break>>& groups);

}  // namespace probe
