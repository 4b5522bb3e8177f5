// platform/desktop_motion.cpp: the desktop's animation setting through Qt.
#include "platform/desktop_motion.h"

#include <QApplication>

#include <cstdlib>

namespace platform {

namespace {

// True when the colon-separated `list` holds `name`.
bool lists(std::string_view list, std::string_view name)
{
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (list.substr(0, colon) == name)
            return true;
        if (colon == std::string_view::npos)
            break;
        list.remove_prefix(colon + 1);
    }
    return false;
}

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool animation_allowed(std::string_view desktop, std::string_view qt_theme, bool general_effects)
{
    const bool theme_reports = lists(desktop, "KDE") || qt_theme == "kde";
    return !theme_reports || general_effects;
}

bool desktop_allows_animation()
{
    // The effect flags belong to QApplication; a program that made only a
    // QGuiApplication (benches, probes) has no desktop answer to ask for.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return true;
    return animation_allowed(environment("XDG_CURRENT_DESKTOP"), environment("QT_QPA_PLATFORMTHEME"),
                             QApplication::isEffectEnabled(Qt::UI_General));
}

}  // namespace platform
