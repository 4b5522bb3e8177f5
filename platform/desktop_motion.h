// platform/desktop_motion.h: whether the desktop lets programs animate. Qt
// reports the desktop's effects setting only through the platform theme of
// a KDE session (its "GraphicEffectsLevel", which turns Qt's general UI
// effects off); other desktops' themes report no effects at all, which
// says nothing about the user's wish, so there animation is allowed.
// User-interface thread.
#pragma once

#include <string_view>

namespace platform {

// True when animation is allowed: off only when the session's Qt theme
// reports effects (`desktop`, the XDG_CURRENT_DESKTOP list, names KDE, or
// `qt_theme`, QT_QPA_PLATFORMTHEME, is "kde") and says general effects are
// off (`general_effects`).
bool animation_allowed(std::string_view desktop, std::string_view qt_theme, bool general_effects);

// animation_allowed for this session and Qt's current effects setting;
// true without a QApplication (only it holds the effects setting).
bool desktop_allows_animation();

}  // namespace platform
