// shell/window_placement.cpp: Qt geometry, clamped to the screens.
#include "shell/window_placement.h"

#include "platform/registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace te {

namespace {

constexpr char geometry_name[] = "WindowGeometry";

long long overlap_area(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

// `frame` shrunk only in the sides longer than `screen`'s, then moved the
// least distance that puts it wholly inside `screen`.
QRect moved_inside(const QRect& frame, const QRect& screen)
{
    const QSize size(std::min(frame.width(), screen.width()), std::min(frame.height(), screen.height()));
    const int left = std::clamp(frame.left(), screen.left(), screen.left() + screen.width() - size.width());
    const int top = std::clamp(frame.top(), screen.top(), screen.top() + screen.height() - size.height());
    return QRect(QPoint(left, top), size);
}

}  // namespace

QRect placement_on_screens(const QRect& frame, std::span<const QRect> screens)
{
    if (screens.empty())
        return frame;
    const QRect* best = nullptr;
    long long best_area = 0;
    for (const QRect& screen : screens) {
        if (screen.contains(frame))
            return frame;
        const long long area = overlap_area(frame, screen);
        if (area > best_area) {
            best_area = area;
            best = &screen;
        }
    }
    if (!best)
        return moved_inside(QRect(screens.front().topLeft(), frame.size()), screens.front());
    return moved_inside(frame, *best);
}

bool restore_placement(QWidget& window, const platform::registry& settings)
{
    std::vector<std::uint8_t> bytes;
    if (!settings.read_binary(nullptr, geometry_name, bytes) || bytes.empty())
        return false;
    const QByteArray geometry(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    if (!window.restoreGeometry(geometry))
        return false;
    // A run never starts in full screen: its browsing state would not know.
    if (window.windowState() & Qt::WindowFullScreen)
        window.setWindowState(window.windowState() & ~Qt::WindowFullScreen);
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    const QRect placed = placement_on_screens(window.geometry(), screens);
    if (placed != window.geometry())
        window.setGeometry(placed);
    return true;
}

bool save_placement(const QByteArray& geometry, platform::registry& settings)
{
    return settings.write_binary(nullptr, geometry_name,
                                 std::span(reinterpret_cast<const std::uint8_t*>(geometry.constData()),
                                           static_cast<std::size_t>(geometry.size())));
}

}  // namespace te
