// ui/map_module.h: loads the map module (ui/web_engine_map.h) when the
// first map is made, so that a start maps none of the web engine's
// libraries. A map_module is a maker of map pages (ui/map_control.h) that,
// on its first call, loads the first of its paths that exists; when none
// loads, or it lacks the entry, the reason goes to the error log once and
// every map shows the fallback text. main keeps one for the run, in the
// run's context. User-interface thread only.
#pragma once

#include "ui/map_control.h"
#include "ui/web_engine_map.h"

#include <string>
#include <vector>

namespace ui {

// The module's file name.
inline constexpr char map_module_file_name[] = "libtessavorin-map.so";

// Where the program in `program_folder` looks for the module: the installed
// place, "../lib/tessavorin/modules" from the program's folder (a folder of
// its own: the system's library loader has no business there, so a package
// needs no ldconfig run), then beside the program (a build folder).
std::vector<std::string> map_module_paths(const std::string& program_folder);

class map_module final : public map_pages_i {
public:
    // A maker that loads the module from the first of `paths` that holds
    // one, when the first page is asked for.
    explicit map_module(std::vector<std::string> paths) : m_paths(std::move(paths)) {}

    // A page from the module's entry; null when no module could be loaded.
    std::unique_ptr<map_page_i> make(QWidget* parent, const te::map_service& service) override;

private:
    // The entry of the first module in m_paths that loads and has one;
    // null when none does. Tries once: a failed load costs its time once.
    map_module_entry load_entry();

    std::vector<std::string> m_paths;
    bool m_tried = false;
    map_module_entry m_entry = nullptr;
};

}  // namespace ui
