// tools/tsv-probe/commands_command.cpp: `tsv-probe commands` prints the
// command table, one JSON line per id (id, maps, keys, text, icon, the
// command class the table names and, per map, the class of the object the
// registration binds, "none" when it binds nothing); `tsv-probe menu MENU` prints the menu's items, indented
// by depth, with their state over an empty browsing state with the frame's
// and the items view's commands bound.
#include "command_state.h"
#include "probe.h"

#include "commands/app_commands.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "commands/command_table.h"
#include "commands/menu_layout.h"
#include "commands/menu_text.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace commands_probe {

// The class of `command` without its namespaces ("crash_command"), or
// "none".
std::string class_of(const te::command_i* command)
{
    if (!command)
        return "none";
    const char* mangled = typeid(*command).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && readable ? readable.get() : mangled;
    if (const auto last = name.rfind("::"); last != std::string::npos)
        name.erase(0, last + 2);
    return name;
}

// {"F":"...","I":"..."}: what the registration binds for `row` in each of
// its maps.
std::string bound_json(const te::command_row& row, probe::command_state& world)
{
    std::string json = "{";
    for (const char* map = row.maps; *map; ++map) {
        if (json.size() > 1)
            json += ',';
        const std::shared_ptr<te::command_i> command = te::make_command(row.id, *map, &world.items);
        json += probe::json_quote(std::string(1, *map)) + ":" + probe::json_quote(class_of(command.get()));
    }
    return json + "}";
}

int run_commands(std::span<char*> args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "usage: tsv-probe commands\n");
        return 2;
    }
    probe::command_state world;
    for (const te::command_row& row : te::command_rows()) {
        std::string line = "{\"id\":" + std::to_string(row.id);
        line += ",\"maps\":" + probe::json_quote(row.maps);
        line += ",\"keys\":" + probe::json_quote(te::keys_text(row.id).toStdString());
        line += ",\"text\":" + probe::json_quote(row.text);
        line += ",\"icon\":" + std::to_string(row.icon);
        line += ",\"command\":" + probe::json_quote(row.command);
        line += ",\"bound\":" + bound_json(row, world) + "}";
        std::puts(line.c_str());
    }
    return 0;
}

void print_menu(const te::menu_entry& menu, int depth)
{
    for (const te::menu_entry& item : menu.children) {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        if (item.separator()) {
            std::printf("%s-\n", indent.c_str());
            continue;
        }
        std::string text = item.text.toStdString();
        for (auto& c : text) {
            if (c == '\t')
                c = '|';
        }
        std::printf("%s%d %s%s%s\n", indent.c_str(), item.id, text.c_str(), item.enabled ? "" : " [greyed]",
                    item.checked ? " [ticked]" : "");
        print_menu(item, depth + 1);
    }
}

int run_menu(std::span<char*> args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tsv-probe menu MENU\n");
        return 2;
    }
    const int id = std::atoi(args[0]);
    te::taken_mnemonics taken;
    te::menu_entry menu = te::build_menu(id, taken);
    if (menu.children.empty()) {
        std::fprintf(stderr, "no menu %s\n", args[0]);
        return 1;
    }
    probe::command_state probe_state;
    te::update_menu_state(menu, probe_state.commands);
    print_menu(menu, 0);
    return 0;
}

const probe::registration commands_entry("commands", "", run_commands);
const probe::registration menu_entry("menu", "MENU", run_menu);

}  // namespace commands_probe
