// shell/window_placement.cpp: Qt geometry, scaled and fitted to the screens.
#include "shell/window_placement.h"

#include "platform/registry.h"

#include <QByteArray>
#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace te {

namespace {

// Turns stored window geometry bytes into a rectangle and a maximised flag, and applies both to
// the window. Opening reads the bytes from the settings, decodes them, scales them by the change
// in screen width and fits the result to the screens' free areas. Without usable bytes, the
// preferred size is centred on the primary screen instead. Saving writes the caller's bytes as
// they are, under the same value name that opening reads.
constexpr char geometry_name[] = "WindowGeometry";
constexpr quint32 geometry_magic = 0x1D9D0CB;

long long overlap_area(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    // The cast applies to the width before the multiplication, so the product is computed in long
    // long and cannot overflow int.
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

// `frame` shrunk only in the sides longer than `screen`'s, then moved the
// least distance that puts it wholly inside `screen`.
QRect moved_inside(const QRect& frame, const QRect& screen)
{
    const QSize size(std::min(frame.width(), screen.width()), std::min(frame.height(), screen.height()));
    // The size is already cut to the screen's, so the upper limit is never below the lower one, as
    // std::clamp requires. On a screen from 0 with width 1920, a frame 1000 wide at 1500 has the
    // upper limit 920 and moves there.
    const int left = std::clamp(frame.left(), screen.left(), screen.left() + screen.width() - size.width());
    const int top = std::clamp(frame.top(), screen.top(), screen.top() + screen.height() - size.height());
    return QRect(QPoint(left, top), size);
}

int scaled(int value, double ratio)
{
    // Rounds to the nearest pixel, halves away from zero: 5 at ratio 0.5 gives 3, and -5 gives -3.
    return static_cast<int>(std::lround(value * ratio));
}

// The client rectangle `normal` with the frame's room around it.
QRect outer_rect(const QRect& normal)
{
    return normal.marginsAdded(frame_allowance);
}

// A saved place was on screen as the window manager left it: only its
// title bar's room is asked for above it, so a window that was flush with
// a screen's edge comes back where it was.
constexpr QMargins title_allowance(0, frame_allowance.top(), 0, 0);

}  // namespace

QRect placement_on_screens(const QRect& frame, std::span<const QRect> screens)
{
    if (screens.empty())
        return frame;
    const QRect* best = nullptr;
    long long best_area = 0;
    for (const QRect& screen : screens) {
        // A screen that holds the whole frame ends the search at once, even if an earlier one
        // overlapped it.
        if (screen.contains(frame))
            return frame;
        const long long area = overlap_area(frame, screen);
        // Strictly greater: on equal overlaps the earlier screen stays, and a screen without
        // overlap is never chosen, which leaves `best` null.
        if (area > best_area) {
            best_area = area;
            best = &screen;
        }
    }
    if (!best)
        return moved_inside(QRect(screens.front().topLeft(), frame.size()), screens.front());
    return moved_inside(frame, *best);
}

std::optional<saved_placement> read_placement(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    // Must come before the first read, because the version decides how QDataStream decodes Qt
    // types such as QRect.
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    stream >> magic >> major >> minor;
    // Bytes too short for the header are turned away here too: a failed read leaves zero, which
    // does not match the magic.
    if (magic != geometry_magic || major < 1 || major > 3)
        return std::nullopt;
    saved_placement saved;
    QRect frame;
    qint32 screen = 0;
    quint8 maximized = 0, full_screen = 0;
    // The fields must be read in stored order. `frame` and `full_screen` are not used afterwards,
    // but reading them brings the stream to the width.
    stream >> frame >> saved.normal >> screen >> maximized >> full_screen;
    qint32 screen_width = 0;
    // Format 1 is read without a width; it stays 0, and restored_place then does not scale.
    if (major > 1)
        stream >> screen_width;
    if (stream.status() != QDataStream::Ok || !saved.normal.isValid())
        return std::nullopt;
    // Only a negative index is corrected here; place_window checks it against the number of
    // screens.
    saved.screen = std::max(0, static_cast<int>(screen));
    saved.screen_width = std::max(0, static_cast<int>(screen_width));
    saved.maximized = maximized != 0;
    return saved;
}

opening_place default_place(const QSize& preferred, const QRect& available)
{
    opening_place place;
    QRect outer = outer_rect(QRect(QPoint(), preferred));
    // A preferred 1280x800 needs 1288x836 with its frame. On a free area of 1280x800 it opens
    // maximised, with a normal size of 1272x764.
    if (outer.width() > available.width() || outer.height() > available.height()) {
        place.maximized = true;
        outer.setSize(outer.size().boundedTo(available.size()));
    }
    // Centring follows the shrinking and applies to the outer rectangle, so the client area sits
    // 14 pixels below the middle (32 above against 4 below).
    outer.moveCenter(available.center());
    place.normal = outer.marginsRemoved(frame_allowance);
    return place;
}

opening_place restored_place(const saved_placement& saved, std::span<const QRect> screens, int screen_width)
{
    // Saved at width 3840 and opened at 1920, the ratio is 0.5, so x 400 and width 1600 become 200
    // and 800. An unknown width on either side gives 1.0.
    const double ratio = saved.screen_width > 0 && screen_width > 0 ? double(screen_width) / saved.screen_width : 1.0;
    const QRect& n = saved.normal;
    const QRect normal(scaled(n.x(), ratio), scaled(n.y(), ratio), scaled(n.width(), ratio), scaled(n.height(), ratio));
    // The title room is added for the fitting and taken off again: a client top of 10 on a screen
    // starting at 0 gives an outer top of -22, moved to 0, so the client opens at 32.
    const QRect outer = placement_on_screens(normal.marginsAdded(title_allowance), screens);
    return {outer.marginsRemoved(title_allowance), saved.maximized};
}

void place_window(QWidget& window, const platform::registry* settings, const QSize& preferred)
{
    std::optional<saved_placement> saved;
    const auto bytes = settings ? settings->read_binary(nullptr, geometry_name) : std::nullopt;
    if (bytes && !bytes->empty())
        saved = read_placement(QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                          static_cast<qsizetype>(bytes->size())));
    const QList<QScreen*> all = QGuiApplication::screens();
    const QScreen* primary = QGuiApplication::primaryScreen();
    opening_place place;
    if (saved) {
        std::vector<QRect> screens;
        for (const QScreen* screen : all)
            screens.push_back(screen->availableGeometry());
        // The saved index may lie past the end when fewer screens are connected now. The primary
        // screen stands in, and with none the width 0 turns scaling off.
        const QScreen* on = saved->screen < all.size() ? all[saved->screen] : primary;
        place = restored_place(*saved, screens, on ? on->geometry().width() : 0);
    } else {
        place = default_place(preferred, primary ? primary->availableGeometry() : QRect(QPoint(), preferred));
    }
    // A run never starts in full screen: its browsing state would not know.
    window.setWindowState(window.windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
    // Set between clearing the window states and maximising, so that this rectangle is the one the
    // window returns to when it is no longer maximised.
    window.setGeometry(place.normal);
    if (place.maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

platform::io_result save_placement(const QByteArray& geometry, platform::registry& settings)
{
    return settings.write_binary(nullptr, geometry_name,
                                 std::span(reinterpret_cast<const std::uint8_t*>(geometry.constData()),
                                           static_cast<std::size_t>(geometry.size())));
}

}  // namespace te
