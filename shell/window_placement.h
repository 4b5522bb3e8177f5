// shell/window_placement.h: where the main window opens. Its geometry is
// saved as Qt's geometry bytes under the settings value "WindowGeometry";
// a saved place that lies partly or wholly off every screen is moved back
// onto one, so the title bar can always be reached.
#pragma once

#include <QRect>

#include <span>

class QByteArray;
class QWidget;

namespace platform {
class registry;
}

namespace te {

// `frame` moved onto the screens: unchanged when one screen holds it
// whole; else moved the least distance into the screen it overlaps most,
// keeping its size where that fits and shrinking only a side longer than
// the screen's; when it overlaps none, moved (and shrunk likewise) into the
// first screen's top left corner. An empty `screens` leaves it unchanged.
QRect placement_on_screens(const QRect& frame, std::span<const QRect> screens);

// Restores the window's saved geometry (false, window unchanged, when none
// is saved or it cannot be read), maximised when it was but never full
// screen, and pulls its frame onto the available screens. Needs a
// QGuiApplication.
[[nodiscard]] bool restore_placement(QWidget& window, const platform::registry& settings);

// Saves `geometry` (the bytes of QWidget::saveGeometry); false when the
// settings cannot be written.
[[nodiscard]] bool save_placement(const QByteArray& geometry, platform::registry& settings);

}  // namespace te
