// ui/web_engine_map.h: the entry of the map module, the locate dialog's map
// pages in Qt WebEngine. The engine maps some forty shared libraries and
// costs a noticeable part of a start, so the program does not link it: the
// module ("libtessavorin-map.so", built from ui/web_engine_map.cpp) is
// loaded by ui/map_module.h when the first map is made, and the
// program's entry then calls tsv_make_map_page through this signature.
//
// The page is the program's own resource ":/map/map.html", loaded with
// `page_base` (the maps script address) as its base; `library_script` (from
// te::map_library_script) runs before the page's own scripts and tells it
// the maps library's address; its loader adds the library from there.
// Scripts given before the library has made the map wait and run in order
// once it has (the page then takes the title "map ready"). The engine's
// sandbox stays as Qt WebEngine sets it. User-interface thread only; the
// caller owns the page it returns.
#pragma once

#include <string>

class QWidget;

namespace ui {

class map_page_i;

// The entry's name in the module, and its type.
inline constexpr char map_module_entry_name[] = "tsv_make_map_page";
using map_module_entry = map_page_i* (*)(QWidget* parent, const std::string& library_script,
                                          const std::string& page_base);

}  // namespace ui

extern "C" ui::map_page_i* tsv_make_map_page(QWidget* parent, const std::string& library_script,
                                             const std::string& page_base);
