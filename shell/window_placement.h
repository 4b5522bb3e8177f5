// shell/window_placement.h: where the main window opens. Its geometry is
// saved as Qt's geometry bytes under the settings value "WindowGeometry".
// A window always opens whole on a screen, title bar included: a saved
// place is scaled when the screen's scale changed since it was saved
// (QT_SCALE_FACTOR, a new monitor), pulled back onto a screen and shrunk
// to it; a window that cannot fit its size opens maximised.
#pragma once

#include "platform/write_fs.h"

#include <QMargins>
#include <QRect>

#include <optional>
#include <span>

class QByteArray;
class QWidget;

namespace platform {
class registry;
}

namespace te {

// Room kept around the window's client rectangle for the window manager's
// frame: the title bar above, a border on the other sides.
inline constexpr QMargins frame_allowance(4, 32, 4, 4);

// `frame` moved onto the screens: unchanged when one screen holds it
// whole; else moved the least distance into the screen it overlaps most,
// keeping its size where that fits and shrinking only a side longer than
// the screen's; when it overlaps none, moved (and shrunk likewise) into the
// first screen's top left corner. An empty `screens` leaves it unchanged.
QRect placement_on_screens(const QRect& frame, std::span<const QRect> screens);

// What Qt's geometry bytes (QWidget::saveGeometry, formats 1 to 3) hold
// that the program uses.
struct saved_placement {
    QRect normal;          // the client rectangle when not maximised
    int screen = 0;        // the index of the screen it was on
    int screen_width = 0;  // that screen's width then; 0 when unknown
    bool maximized = false;
};

// Reads `bytes`; nothing for bytes that are not Qt's geometry.
[[nodiscard]] std::optional<saved_placement> read_placement(const QByteArray& bytes);

// How the window opens: its client rectangle when not maximised, which
// grown by `frame_allowance` lies on a screen, and whether it is maximised.
struct opening_place {
    QRect normal;
    bool maximized = false;
};

// The first start's place on a screen whose free area is `available`:
// `preferred` centred in it, or maximised (its normal size shrunk to the
// area) when the area cannot hold it with `frame_allowance` around it.
[[nodiscard]] opening_place default_place(const QSize& preferred, const QRect& available);

// The place of `saved` on `screens` (free areas); `screen_width` is the
// width of the screen it opens on now. A place saved at another scale is
// scaled by the ratio of the two widths before it is pulled onto the
// screens with the title bar's room (`frame_allowance`'s top) above it.
// Maximised stays maximised.
[[nodiscard]] opening_place restored_place(const saved_placement& saved, std::span<const QRect> screens, int screen_width);

// Places `window` before it shows: at its saved place when `settings`
// holds a readable one, else at `preferred` on the primary screen. Needs a
// QGuiApplication.
void place_window(QWidget& window, const platform::registry* settings, const QSize& preferred);

// Saves `geometry` (the bytes of QWidget::saveGeometry); a failure when the
// settings cannot be written.
platform::io_result save_placement(const QByteArray& geometry, platform::registry& settings);

}  // namespace te
