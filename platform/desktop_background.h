// platform/desktop_background.h: making a picture file the desktop's
// background. The desktop portal's Wallpaper interface is asked first (it
// works in every desktop that runs xdg-desktop-portal, sandboxed or not);
// where no portal answers, GNOME's own settings are written
// (org.gnome.desktop.background: picture-uri, picture-uri-dark where the
// schema has it, picture-options "centered"); where neither exists,
// nothing changes. User-interface thread, with the QApplication made.
#pragma once

#include <string>

class QDBusConnection;

namespace platform {

enum class background_route {
    none,       // nothing took it
    portal,     // org.freedesktop.portal.Wallpaper.SetWallpaperURI
    gsettings,  // org.gnome.desktop.background
};

// Sets the background on the session bus, and in GNOME's settings schema.
background_route set_desktop_background(const std::string& path);

// As above, with the portal asked on `bus` and the GNOME settings written
// under the schema `schema_id` (tests use a private bus and schema).
background_route set_desktop_background(const std::string& path, const QDBusConnection& bus,
                                        const std::string& schema_id);

// The GNOME background settings schema.
inline constexpr char gnome_background_schema[] = "org.gnome.desktop.background";

}  // namespace platform
