// platform/desktop_motion.h: whether the desktop lets programs animate.
// Two switches say so. GNOME's "Reduce animation" is the "enable-animations"
// key of its interface settings (GSettings), which GNOME-based desktops
// share and KDE's own switch is copied into. Qt reports the desktop's
// effects setting only through the platform theme of a KDE session (its
// "GraphicEffectsLevel", which turns Qt's general UI effects off); other
// desktops' themes report no effects at all, which says nothing about the
// user's wish. Animation is allowed unless a switch that is there says no.
// User-interface thread.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The settings schema of GNOME's interface switches.
inline constexpr const char* gnome_interface_schema = "org.gnome.desktop.interface";

// True when animation is allowed: off when GNOME's switch
// (`gnome_animations`; none where the desktop has no such setting) is
// off, or when the session's Qt theme reports effects (`desktop`, the
// XDG_CURRENT_DESKTOP list, names KDE, or `qt_theme`,
// QT_QPA_PLATFORMTHEME, is "kde") and says general effects are off
// (`general_effects`).
bool animation_allowed(std::string_view desktop, std::string_view qt_theme, bool general_effects,
                       std::optional<bool> gnome_animations = std::nullopt);

// The "enable-animations" key of the settings schema `schema_id`; none
// when the schema or the key is not installed.
[[nodiscard]] std::optional<bool> gnome_animations(const char* schema_id = gnome_interface_schema);

// animation_allowed for this session: Qt's current effects setting and,
// outside KDE (whose switch Qt reports), GNOME's switch. True without a
// QApplication (only it holds the effects setting; benches and probes ask
// nothing of the desktop).
bool desktop_allows_animation();

}  // namespace platform
