// ui/web_engine_map.h: the map pages of the locate dialog in Qt WebEngine.
// Only the program (and the map's own test) link the engine; they call
// install_web_engine_map once, after the QApplication exists, so that map
// controls show the map page rather than their fallback text.
//
// The page is the program's own resource ":/map/map.html", loaded with the
// maps script address as its base; before its own scripts run it is told
// the maps library's address (web/map_scripts.h), and its loader adds the
// library from there. Scripts given before the library has made the map
// wait and run in order once it has (the page then takes the title
// "map ready"). The engine's sandbox stays as Qt WebEngine sets it.
// User-interface thread only.
#pragma once

namespace ui {

// Installs the Qt WebEngine page maker (ui/map_control.h).
void install_web_engine_map();

}  // namespace ui
