// ui/map_module.h: loads the map module (ui/web_engine_map.h) when the
// first map is made, so that a start maps none of the web engine's
// libraries. install_map_module installs a page maker (ui/map_control.h)
// that, on its first call, loads the first of `paths` that exists; when
// none loads, or it lacks the entry, the reason goes to the error log once
// and every map shows the fallback text. User-interface thread only.
#pragma once

#include <string>
#include <vector>

namespace ui {

// The module's file name.
inline constexpr char map_module_file_name[] = "libtessavorin-map.so";

// Where the program in `program_folder` looks for the module: the installed
// place, "../lib/tessavorin" from the program's folder, then beside the
// program (a build folder).
std::vector<std::string> map_module_paths(const std::string& program_folder);

// Installs the maker that loads the module from `paths` on first use.
void install_map_module(std::vector<std::string> paths);

}  // namespace ui
