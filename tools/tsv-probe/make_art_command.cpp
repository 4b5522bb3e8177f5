// tools/tsv-probe/make_art_command.cpp: `tsv-probe make-art DIR` draws the
// renderer's built-in pictures into DIR (resources/render, run by
// resources/make-art):
//  - drop_shadow.png (164 x 164): black with a soft alpha blob, 180 over the
//    centre falling to 1 at the border, the product of one falloff per axis;
//  - inner_edge.png (256 x 256): black, alpha 0 in the middle rising towards
//    every border (215 at an edge, 249 in a corner);
//  - icons16.png, icons32.png and icons64.png: the icon strips, icon n drawn from the same
//    shapes at every size: a picture of its own for each number the program uses (toolbar
//    buttons, menu commands, navigation entries, item kinds, property keys), a plain
//    outlined polygon for the numbers nothing uses;
//  - placeholder_photo.png (300 x 300, an empty instant-photo frame),
//    placeholder_video.png (256 x 256, a video cassette),
//    placeholder_audio.png (300 x 190, an audio cassette) and
//    placeholder_other.png (300 x 298, a floppy disk): the pictures shown
//    for items without a picture of their own;
//  - search_example.png (420 x 64): the search bar with a typed search, the
//    example picture of the about page;
//  - diagnostics_logo.png (64 x 64): the program's mark (a photo of hills
//    under a sun on a rounded tile in the logo's plasma colours), which
//    opens the balloon over the logo.
#include "probe.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QFont>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace make_art_probe {

constexpr int icon_count = 102;

// Linear interpolation of `samples` taken every `step` pixels; the last
// sample holds beyond the table.
double sampled(const std::vector<double>& samples, double step, double d)
{
    const double at = d / step;
    const auto i = static_cast<std::size_t>(at);
    if (i + 1 >= samples.size())
        return samples.back();
    const double f = at - static_cast<double>(i);
    return samples[i] * (1 - f) + samples[i + 1] * f;
}

// Distance of pixel i from the nearer border of a side of n pixels.
double edge_distance(int i, int n)
{
    return std::min(i, n - 1 - i);
}

QImage drop_shadow()
{
    const int n = 164;
    const std::vector<double> row = {1, 5, 15, 30, 50, 75, 105, 133, 157, 174, 180};
    QImage image(n, n, QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double gx = sampled(row, 8, edge_distance(x, n)) / 180;
            const double gy = sampled(row, 8, edge_distance(y, n)) / 180;
            image.setPixel(x, y, qRgba(0, 0, 0, static_cast<int>(std::lround(180 * gx * gy))));
        }
    return image;
}

QImage inner_edge()
{
    const int n = 256;
    const std::vector<double> row = {215, 181, 137, 92, 54, 25, 9, 2, 0};
    QImage image(n, n, QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double hx = sampled(row, 4, edge_distance(x, n)) / 255;
            const double hy = sampled(row, 4, edge_distance(y, n)) / 255;
            const int alpha = static_cast<int>(std::lround(255 * (1 - (1 - hx) * (1 - hy))));
            image.setPixel(x, y, qRgba(0, 0, 0, alpha));
        }
    return image;
}

QPolygonF star(int points, double outer, double inner)
{
    QPolygonF polygon;
    for (int i = 0; i < points * 2; ++i) {
        const double angle = M_PI * i / points - M_PI / 2;
        const double r = i % 2 ? inner : outer;
        polygon << QPointF(0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle));
    }
    return polygon;
}

QPolygonF regular(int sides, double r, double turn)
{
    QPolygonF polygon;
    for (int i = 0; i < sides; ++i) {
        const double angle = 2 * M_PI * i / sides + turn;
        polygon << QPointF(0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle));
    }
    return polygon;
}

// Strokes `path` with a line `width` wide in the brush's colour.
void stroke(QPainter& p, const QPainterPath& path, double width = 0.11)
{
    QPen pen(p.brush().color(), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.strokePath(path, pen);
}

void stroke_line(QPainter& p, QPointF a, QPointF b, double width = 0.11)
{
    QPainterPath path(a);
    path.lineTo(b);
    stroke(p, path, width);
}

// A straight arrow from `from` to `to`: a shaft and a head at `to`.
void arrow(QPainter& p, QPointF from, QPointF to, double head = 0.3, double width = 0.13)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    const QPointF base = to - u * head;
    stroke_line(p, from, base + u * 0.02, width);
    p.drawPolygon(QPolygonF({to, base + n * head * 0.75, base - n * head * 0.75}));
}

// A chevron pointing left (`dir` -1) or right (+1) centred at x.
void chevron(QPainter& p, double x, int dir)
{
    const double w = 0.2 * dir;
    QPainterPath path(QPointF(x - w, 0.2));
    path.lineTo(x + w, 0.5);
    path.lineTo(x - w, 0.8);
    stroke(p, path, 0.14);
}

// An arc around the centre from `start` over `span` degrees (Qt's
// counter-clockwise angles) with an arrow head at its end.
void turning_arrow(QPainter& p, double start, double span, double r = 0.32)
{
    const QRectF box(0.5 - r, 0.5 - r, 2 * r, 2 * r);
    QPainterPath arc;
    arc.arcMoveTo(box, start);
    arc.arcTo(box, start, span);
    stroke(p, arc, 0.12);
    const double end = (start + span) * M_PI / 180;
    const QPointF tip(0.5 + r * std::cos(end), 0.5 - r * std::sin(end));
    const double along = span > 0 ? 1 : -1;  // the direction of travel at the end
    const QPointF t(-std::sin(end) * along, -std::cos(end) * along);
    const QPointF n(std::cos(end), -std::sin(end));
    p.drawPolygon(QPolygonF({tip + t * 0.2, tip + n * 0.16, tip - n * 0.16}));
}

void folder_shape(QPainter& p)
{
    p.drawPolygon(QPolygonF({{0.08, 0.2}, {0.4, 0.2}, {0.48, 0.3}, {0.92, 0.3}, {0.92, 0.82}, {0.08, 0.82}}));
}

// A folder with `mark` cut out of its body.
void folder_with(QPainter& p, const QPainterPath& mark)
{
    QPainterPath folder;
    folder.addPolygon(QPolygonF({{0.08, 0.2}, {0.4, 0.2}, {0.48, 0.3}, {0.92, 0.3}, {0.92, 0.82}, {0.08, 0.82}}));
    p.drawPath(folder.subtracted(mark));
}

QPainterPath plus_path(QPointF c, double size, double bar)
{
    QPainterPath upright;
    upright.addRect(QRectF(c.x() - bar / 2, c.y() - size / 2, bar, size));
    QPainterPath across;
    across.addRect(QRectF(c.x() - size / 2, c.y() - bar / 2, size, bar));
    return upright.united(across);
}

void page(QPainter& p, const QRectF& r)
{
    const double fold = r.width() * 0.35;
    p.drawPolygon(QPolygonF({r.topLeft(), {r.right() - fold, r.top()}, {r.right(), r.top() + fold}, r.bottomRight(),
                             r.bottomLeft()}));
}

void speaker(QPainter& p)
{
    p.drawPolygon(QPolygonF({{0.08, 0.38}, {0.24, 0.38}, {0.46, 0.18}, {0.46, 0.82}, {0.24, 0.62}, {0.08, 0.62}}));
}

void sound_waves(QPainter& p, int count)
{
    for (int i = 0; i < count; ++i) {
        const double r = 0.14 + 0.13 * i;
        QPainterPath wave;
        const QRectF box(0.46 - r, 0.5 - r, 2 * r, 2 * r);
        wave.arcMoveTo(box, -45);
        wave.arcTo(box, -45, 90);
        stroke(p, wave, 0.07);
    }
}

void person(QPainter& p, double x, double scale)
{
    p.drawEllipse(QPointF(x, 0.5 - 0.2 * scale), 0.18 * scale, 0.18 * scale);
    p.drawChord(QRectF(x - 0.35 * scale, 0.5 + 0.05 * scale, 0.7 * scale, 0.7 * scale), 0, 180 * 16);
}

// A loop of two arrows: the repeat modes.
void repeat_loop(QPainter& p)
{
    QPainterPath top;
    top.moveTo(0.15, 0.55);
    top.lineTo(0.15, 0.3);
    top.lineTo(0.72, 0.3);
    stroke(p, top, 0.1);
    p.drawPolygon(QPolygonF({{0.9, 0.3}, {0.7, 0.15}, {0.7, 0.45}}));
    QPainterPath bottom;
    bottom.moveTo(0.85, 0.45);
    bottom.lineTo(0.85, 0.7);
    bottom.lineTo(0.28, 0.7);
    stroke(p, bottom, 0.1);
    p.drawPolygon(QPolygonF({{0.1, 0.7}, {0.3, 0.55}, {0.3, 0.85}}));
}

// Draws icon `index` when it is one of 0 to 6; false for the others.
bool draw_icons_0_to_6(QPainter& p, int index)
{
    const double w = 0.12;  // stroke width
    switch (index) {
    case 0:  // plus: add
        p.drawRect(QRectF(0.44, 0.15, w, 0.7));
        p.drawRect(QRectF(0.15, 0.44, 0.7, w));
        return true;
    case 1:  // two beamed notes: music, audio files
        p.drawEllipse(QPointF(0.28, 0.76), 0.14, 0.11);
        p.drawEllipse(QPointF(0.72, 0.66), 0.14, 0.11);
        p.drawRect(QRectF(0.34, 0.22, 0.08, 0.54));
        p.drawRect(QRectF(0.78, 0.12, 0.08, 0.54));
        p.drawPolygon(QPolygonF({{0.34, 0.22}, {0.86, 0.1}, {0.86, 0.24}, {0.34, 0.36}}));
        return true;
    case 2:  // arrow left: back
        arrow(p, {0.9, 0.5}, {0.1, 0.5}, 0.36, 0.16);
        return true;
    case 3:  // chevron left: previous item
        chevron(p, 0.5, -1);
        return true;
    case 4:  // double chevron left: previous folder or search
        chevron(p, 0.34, -1);
        chevron(p, 0.7, -1);
        return true;
    case 5: {  // wrench: tools
        QPainterPath wrench;
        wrench.addEllipse(QPointF(0.68, 0.32), 0.24, 0.24);
        QPainterPath jaw;
        jaw.addPolygon(QPolygonF({{0.68, 0.32}, {0.98, 0.1}, {0.98, 0.02}, {0.9, 0.02}}));
        jaw.addEllipse(QPointF(0.68, 0.32), 0.1, 0.1);
        p.drawPath(wrench.subtracted(jaw));
        QPainterPath handle(QPointF(0.55, 0.45));
        handle.lineTo(0.14, 0.86);
        stroke(p, handle, 0.16);
        return true;
    }
    case 6: {  // camera: photos, camera properties
        QPainterPath body;
        body.addRoundedRect(QRectF(0.06, 0.3, 0.88, 0.56), 0.08, 0.08);
        body.addPolygon(QPolygonF({{0.3, 0.3}, {0.38, 0.16}, {0.62, 0.16}, {0.7, 0.3}}));
        body = body.simplified();
        QPainterPath lens;
        lens.addEllipse(QPointF(0.5, 0.58), 0.2, 0.2);
        p.drawPath(body.subtracted(lens));
        p.drawEllipse(QPointF(0.5, 0.58), 0.11, 0.11);
        return true;
    }
    default: return false;
    }
}

// Draws icon `index` when it is one of 7 to 19; false for the others.
bool draw_icons_7_to_19(QPainter& p, int index)
{
    const double w = 0.12;  // stroke width
    switch (index) {
    case 7:  // the program: a photo frame with a peak
        p.drawPolygon(QPolygonF({{0.1, 0.85}, {0.4, 0.35}, {0.6, 0.65}, {0.72, 0.5}, {0.9, 0.85}}));
        p.drawEllipse(QPointF(0.72, 0.25), 0.1, 0.1);
        return true;
    case 8: {  // a tick: tests, OK
        QPainterPath tick(QPointF(0.1, 0.52));
        tick.lineTo(0.38, 0.8);
        tick.lineTo(0.9, 0.22);
        stroke(p, tick, 0.16);
        return true;
    }
    case 11:  // a page and an arrow: convert
        page(p, QRectF(0.08, 0.08, 0.5, 0.66));
        arrow(p, {0.45, 0.82}, {0.95, 0.82}, 0.22, 0.1);
        return true;
    case 13:  // bin: remove, delete
        p.drawRect(QRectF(0.2, 0.18, 0.6, w));
        p.drawRect(QRectF(0.4, 0.1, 0.2, 0.1));
        p.drawPolygon(QPolygonF({{0.26, 0.34}, {0.74, 0.34}, {0.68, 0.9}, {0.32, 0.9}}));
        return true;
    case 15: {  // disc: drives, burning a disc
        QPainterPath disc;
        disc.addEllipse(QPointF(0.5, 0.5), 0.44, 0.44);
        disc.addEllipse(QPointF(0.5, 0.5), 0.1, 0.1);
        disc.setFillRule(Qt::OddEvenFill);
        p.drawPath(disc);
        return true;
    }
    case 16:  // page with a folded corner: a file
        page(p, QRectF(0.18, 0.06, 0.64, 0.88));
        return true;
    case 17: {  // pencil: edit
        p.drawPolygon(QPolygonF({{0.08, 0.92}, {0.12, 0.7}, {0.3, 0.88}}));
        p.drawPolygon(QPolygonF({{0.16, 0.66}, {0.66, 0.16}, {0.84, 0.34}, {0.34, 0.84}}));
        p.drawPolygon(QPolygonF({{0.7, 0.12}, {0.78, 0.04}, {0.96, 0.22}, {0.88, 0.3}}));
        return true;
    }
    case 19:  // flag: flagged for action
        p.drawRect(QRectF(0.16, 0.08, 0.09, 0.86));
        p.drawPolygon(QPolygonF({{0.25, 0.1}, {0.88, 0.28}, {0.25, 0.5}}));
        return true;
    default: return false;
    }
}

// Draws icon `index` when it is one of 21 to 29; false for the others.
bool draw_icons_21_to_29(QPainter& p, int index)
{
    switch (index) {
    case 21:  // folder
        folder_shape(p);
        return true;
    case 22:  // corners pointing out: full screen
    case 23: {  // corners pointing in: leave full screen
        const bool in = index == 23;
        for (int corner = 0; corner < 4; ++corner) {
            const double sx = corner % 2 ? -1 : 1;
            const double sy = corner / 2 ? -1 : 1;
            const QPointF c(corner % 2 ? 0.9 : 0.1, corner / 2 ? 0.9 : 0.1);
            const QPointF inner = c + QPointF(sx * 0.34, sy * 0.34);
            if (in)
                arrow(p, c, inner, 0.2, 0.1);
            else
                arrow(p, inner, c, 0.2, 0.1);
        }
        return true;
    }
    case 24:  // arrow into a tray: import
        arrow(p, {0.5, 0.06}, {0.5, 0.66}, 0.3, 0.14);
        p.drawPolygon(QPolygonF({{0.06, 0.56}, {0.18, 0.56}, {0.18, 0.8}, {0.82, 0.8}, {0.82, 0.56}, {0.94, 0.56},
                                 {0.94, 0.92}, {0.06, 0.92}}));
        return true;
    case 25:  // four thumbnails: the items, thumbnails shown or hidden
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(0.1 + (i % 2) * 0.44, 0.1 + (i / 2) * 0.44, 0.36, 0.36));
        return true;
    case 27:  // folded map: a location, a map
        p.drawPolygon(QPolygonF({{0.06, 0.18}, {0.34, 0.08}, {0.34, 0.82}, {0.06, 0.92}}));
        p.drawPolygon(QPolygonF({{0.4, 0.08}, {0.6, 0.18}, {0.6, 0.92}, {0.4, 0.82}}));
        p.drawPolygon(QPolygonF({{0.66, 0.18}, {0.94, 0.08}, {0.94, 0.82}, {0.66, 0.92}}));
        return true;
    case 29: {  // location pin
        QPainterPath pin;
        pin.moveTo(0.5, 0.95);
        pin.cubicTo(0.2, 0.6, 0.15, 0.45, 0.15, 0.38);
        pin.arcTo(QRectF(0.15, 0.05, 0.7, 0.66), 180, -180);
        pin.cubicTo(0.85, 0.45, 0.8, 0.6, 0.5, 0.95);
        pin.addEllipse(QPointF(0.5, 0.38), 0.14, 0.14);
        pin.setFillRule(Qt::OddEvenFill);
        p.drawPath(pin);
        return true;
    }
    default: return false;
    }
}

// Draws icon `index` when it is one of 30 to 35; false for the others.
bool draw_icons_30_to_35(QPainter& p, int index)
{
    switch (index) {
    case 30: {  // envelope: email
        QPainterPath envelope;
        envelope.addRect(QRectF(0.06, 0.2, 0.88, 0.6));
        QPainterPath flap(QPointF(0.06, 0.2));
        flap.lineTo(0.5, 0.56);
        flap.lineTo(0.94, 0.2);
        QPainterPathStroker line;
        line.setWidth(0.08);
        p.drawPath(envelope.subtracted(line.createStroke(flap)));
        return true;
    }
    case 31: {  // a window with a side panel: the navigation panel
        QPainterPath frame;
        frame.addRect(QRectF(0.06, 0.14, 0.88, 0.72));
        QPainterPath inside;
        inside.addRect(QRectF(0.44, 0.24, 0.4, 0.52));
        p.drawPath(frame.subtracted(inside));
        return true;
    }
    case 32:  // arrow right: forward
        arrow(p, {0.1, 0.5}, {0.9, 0.5}, 0.36, 0.16);
        return true;
    case 33:  // chevron right: next item
        chevron(p, 0.5, 1);
        return true;
    case 34:  // double chevron right: next folder or search
        chevron(p, 0.3, 1);
        chevron(p, 0.66, 1);
        return true;
    case 35:  // open folder: the file browser
        p.drawPolygon(QPolygonF({{0.06, 0.16}, {0.36, 0.16}, {0.44, 0.26}, {0.8, 0.26}, {0.8, 0.38}, {0.2, 0.38},
                                 {0.06, 0.8}}));
        p.drawPolygon(QPolygonF({{0.24, 0.44}, {0.96, 0.44}, {0.8, 0.86}, {0.06, 0.86}}));
        return true;
    default: return false;
    }
}

// Draws icon `index` when it is one of 36 to 43; false for the others.
bool draw_icons_36_to_43(QPainter& p, int index)
{
    switch (index) {
    case 36: {  // a box with an arrow leaving it: open, open with
        QPainterPath box(QPointF(0.5, 0.16));
        box.lineTo(0.16, 0.16);
        box.lineTo(0.16, 0.84);
        box.lineTo(0.84, 0.84);
        box.lineTo(0.84, 0.5);
        stroke(p, box, 0.1);
        arrow(p, {0.42, 0.58}, {0.92, 0.08}, 0.3, 0.11);
        return true;
    }
    case 38:  // three bars: the main menu
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(0.12, 0.18 + i * 0.28, 0.76, 0.12));
        return true;
    case 39:  // folder with a plus: new folder
        folder_with(p, plus_path({0.5, 0.56}, 0.34, 0.09));
        return true;
    case 40: {  // gear: options and settings
        QPainterPath gear;
        gear.addPolygon(star(8, 0.45, 0.33));
        gear.addEllipse(QPointF(0.5, 0.5), 0.13, 0.13);
        gear.setFillRule(Qt::OddEvenFill);
        p.drawPath(gear);
        return true;
    }
    case 41:  // arrow up: parent folder
        arrow(p, {0.5, 0.9}, {0.5, 0.1}, 0.36, 0.16);
        return true;
    case 42:  // two bars: pause
        p.drawRect(QRectF(0.2, 0.14, 0.2, 0.72));
        p.drawRect(QRectF(0.6, 0.14, 0.2, 0.72));
        return true;
    case 43: {  // a person in a circle: credits, copyright
        QPainterPath ring;
        ring.addEllipse(QPointF(0.5, 0.5), 0.46, 0.46);
        ring.addEllipse(QPointF(0.5, 0.5), 0.38, 0.38);
        ring.setFillRule(Qt::OddEvenFill);
        p.drawPath(ring);
        person(p, 0.5, 0.6);
        return true;
    }
    default: return false;
    }
}

// Draws icon `index` when it is one of 44 to 53; false for the others.
bool draw_icons_44_to_53(QPainter& p, int index)
{
    switch (index) {
    case 44: {  // a picture: photos
        QPainterPath frame;
        frame.addRect(QRectF(0.06, 0.14, 0.88, 0.72));
        frame.addRect(QRectF(0.14, 0.22, 0.72, 0.56));
        frame.setFillRule(Qt::OddEvenFill);
        p.drawPath(frame);
        p.drawPolygon(QPolygonF({{0.14, 0.78}, {0.38, 0.44}, {0.56, 0.66}, {0.66, 0.54}, {0.86, 0.78}}));
        p.drawEllipse(QPointF(0.7, 0.36), 0.07, 0.07);
        return true;
    }
    case 45:  // triangle: play
        p.drawPolygon(QPolygonF({{0.22, 0.1}, {0.86, 0.5}, {0.22, 0.9}}));
        return true;
    case 46:  // printer: print
        p.drawRect(QRectF(0.26, 0.08, 0.48, 0.24));
        p.drawRoundedRect(QRectF(0.06, 0.34, 0.88, 0.36), 0.06, 0.06);
        p.drawRect(QRectF(0.26, 0.6, 0.48, 0.32));
        return true;
    case 47:  // a loop: play the next item, repeat
        repeat_loop(p);
        return true;
    case 48:  // a loop around a dot: repeat one item
        repeat_loop(p);
        p.drawEllipse(QPointF(0.5, 0.5), 0.09, 0.09);
        return true;
    case 49:  // a round arrow: refresh
        turning_arrow(p, 100, 290);
        return true;
    case 50:  // a diagonal double arrow: resize
        arrow(p, {0.5, 0.5}, {0.1, 0.9}, 0.3, 0.12);
        arrow(p, {0.5, 0.5}, {0.9, 0.1}, 0.3, 0.12);
        return true;
    case 51:  // clockwise turn: rotate clockwise
        turning_arrow(p, 200, -230);
        return true;
    case 52:  // anticlockwise turn: rotate anticlockwise
        turning_arrow(p, -20, 230);
        return true;
    case 53:  // disk: save
        p.drawPolygon(QPolygonF({{0.12, 0.12}, {0.75, 0.12}, {0.88, 0.25}, {0.88, 0.88}, {0.12, 0.88}}));
        return true;
    default: return false;
    }
}

// Draws icon `index` when it is one of 54 to 65; false for the others.
bool draw_icons_54_to_65(QPainter& p, int index)
{
    switch (index) {
    case 54: {  // disk with a plus: save as
        QPainterPath disk;
        disk.addPolygon(QPolygonF({{0.06, 0.06}, {0.62, 0.06}, {0.74, 0.18}, {0.74, 0.74}, {0.06, 0.74}}));
        QPainterPath room;
        room.addEllipse(QPointF(0.74, 0.74), 0.26, 0.26);
        p.drawPath(disk.subtracted(room));
        p.drawPath(plus_path({0.76, 0.76}, 0.36, 0.1));
        return true;
    }
    case 55:  // a flatbed with its light: scan
        p.drawPolygon(QPolygonF({{0.06, 0.5}, {0.94, 0.5}, {0.94, 0.82}, {0.06, 0.82}}));
        p.drawPolygon(QPolygonF({{0.1, 0.42}, {0.86, 0.12}, {0.9, 0.22}, {0.2, 0.42}}));
        return true;
    case 57: {  // magnifier: search
        QPainterPath lens;
        lens.addEllipse(QPointF(0.42, 0.42), 0.3, 0.3);
        lens.addEllipse(QPointF(0.42, 0.42), 0.18, 0.18);
        lens.setFillRule(Qt::OddEvenFill);
        p.drawPath(lens);
        p.drawPolygon(QPolygonF({{0.6, 0.68}, {0.68, 0.6}, {0.92, 0.84}, {0.84, 0.92}}));
        return true;
    }
    case 60:  // bars shortening downwards and an arrow: sort
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(0.08, 0.14 + i * 0.28, 0.56 - i * 0.16, 0.12));
        arrow(p, {0.8, 0.1}, {0.8, 0.92}, 0.24, 0.09);
        return true;
    case 61:  // a crossed speaker: muted
        speaker(p);
        stroke_line(p, {0.58, 0.34}, {0.9, 0.66}, 0.09);
        stroke_line(p, {0.58, 0.66}, {0.9, 0.34}, 0.09);
        return true;
    case 62:  // a speaker with no to three waves: the volume
    case 63:
    case 64:
    case 65:
        speaker(p);
        sound_waves(p, index - 62);
        return true;
    default: return false;
    }
}

// Draws icon `index` when it is one of 66 to 70; false for the others.
bool draw_icons_66_to_70(QPainter& p, int index)
{
    switch (index) {
    case 66: {  // a stack of disks: the database, compacting it
        QPainterPath stack;
        stack.addRect(QRectF(0.16, 0.22, 0.68, 0.56));
        stack.addEllipse(QRectF(0.16, 0.66, 0.68, 0.24));
        stack = stack.simplified();
        QPainterPath seams;
        for (const double y : {0.4, 0.58}) {
            QPainterPath seam;
            seam.arcMoveTo(QRectF(0.16, y - 0.12, 0.68, 0.24), 180);
            seam.arcTo(QRectF(0.16, y - 0.12, 0.68, 0.24), 180, 180);
            QPainterPathStroker line;
            line.setWidth(0.05);
            seams.addPath(line.createStroke(seam));
        }
        p.drawPath(stack.subtracted(seams));
        p.drawEllipse(QRectF(0.16, 0.1, 0.68, 0.24));
        return true;
    }
    case 67: {  // star outline: rate, a star not lit
        QPainterPath outline;
        outline.addPolygon(star(5, 0.46, 0.2));
        outline.addPolygon(star(5, 0.3, 0.12));
        outline.setFillRule(Qt::OddEvenFill);
        p.drawPath(outline);
        return true;
    }
    case 68:  // filled star: a lit star of a rating
        p.drawPolygon(star(5, 0.46, 0.2));
        return true;
    case 70: {  // tag
        QPainterPath tag;
        tag.addPolygon(QPolygonF({{0.1, 0.1}, {0.5, 0.1}, {0.92, 0.52}, {0.52, 0.92}, {0.1, 0.5}, {0.1, 0.1}}));
        tag.addEllipse(QPointF(0.28, 0.28), 0.07, 0.07);
        tag.setFillRule(Qt::OddEvenFill);
        p.drawPath(tag);
        return true;
    }
    default: return false;
    }
}

// Draws icon `index` when it is one of 71 to 78; false for the others.
bool draw_icons_71_to_78(QPainter& p, int index)
{
    switch (index) {
    case 71: {  // a text field with a caret: rename
        QPainterPath field;
        field.addRect(QRectF(0.04, 0.3, 0.92, 0.4));
        field.addRect(QRectF(0.12, 0.38, 0.76, 0.24));
        field.setFillRule(Qt::OddEvenFill);
        p.drawPath(field);
        p.drawRect(QRectF(0.56, 0.14, 0.08, 0.72));
        p.drawRect(QRectF(0.46, 0.12, 0.28, 0.06));
        p.drawRect(QRectF(0.46, 0.82, 0.28, 0.06));
        return true;
    }
    case 72:  // calendar: dates
        p.drawRect(QRectF(0.12, 0.18, 0.76, 0.18));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(0.14 + col * 0.26, 0.42 + row * 0.17, 0.2, 0.12));
        return true;
    case 74: {  // film strip: videos
        QPainterPath film;
        film.addRect(QRectF(0.14, 0.06, 0.72, 0.88));
        for (int i = 0; i < 5; ++i) {
            film.addRect(QRectF(0.19, 0.1 + i * 0.17, 0.08, 0.1));
            film.addRect(QRectF(0.73, 0.1 + i * 0.17, 0.08, 0.1));
        }
        film.addRect(QRectF(0.33, 0.12, 0.34, 0.34));
        film.addRect(QRectF(0.33, 0.54, 0.34, 0.34));
        film.setFillRule(Qt::OddEvenFill);
        p.drawPath(film);
        return true;
    }
    case 76:  // a small and a large square: thumbnail size
        p.drawRect(QRectF(0.06, 0.56, 0.3, 0.3));
        p.drawRect(QRectF(0.44, 0.14, 0.5, 0.72));
        return true;
    case 78: {  // a screen on a stand: desktop background
        QPainterPath screen;
        screen.addRect(QRectF(0.06, 0.1, 0.88, 0.6));
        screen.addRect(QRectF(0.14, 0.18, 0.72, 0.44));
        screen.setFillRule(Qt::OddEvenFill);
        p.drawPath(screen);
        p.drawRect(QRectF(0.44, 0.7, 0.12, 0.14));
        p.drawRect(QRectF(0.26, 0.84, 0.48, 0.08));
        return true;
    }
    default: return false;
    }
}

// Draws icon `index` when it is one of 79 to 85; false for the others.
bool draw_icons_79_to_85(QPainter& p, int index)
{
    switch (index) {
    case 79: {  // an arrow down in a ring: an update to download
        QPainterPath ring;
        ring.addEllipse(QPointF(0.5, 0.5), 0.46, 0.46);
        ring.addEllipse(QPointF(0.5, 0.5), 0.36, 0.36);
        ring.setFillRule(Qt::OddEvenFill);
        p.drawPath(ring);
        arrow(p, {0.5, 0.2}, {0.5, 0.8}, 0.26, 0.12);
        return true;
    }
    case 82: {  // two overlapping pictures: duplicates and related items
        QPainterPath back;
        back.addRect(QRectF(0.06, 0.06, 0.56, 0.56));
        back.addRect(QRectF(0.14, 0.14, 0.4, 0.4));
        back.setFillRule(Qt::OddEvenFill);
        QPainterPath front;
        front.addRect(QRectF(0.34, 0.34, 0.6, 0.6));
        QPainterPath gap;
        gap.addRect(QRectF(0.28, 0.28, 0.72, 0.72));
        p.drawPath(back.subtracted(gap));
        p.drawPath(front);
        return true;
    }
    case 83:  // a turn back: revert, reset
        turning_arrow(p, 0, 200);
        return true;
    case 85: {  // magnifier with a plus: scale up small items
        QPainterPath lens;
        lens.addEllipse(QPointF(0.42, 0.42), 0.34, 0.34);
        lens.addEllipse(QPointF(0.42, 0.42), 0.24, 0.24);
        lens.setFillRule(Qt::OddEvenFill);
        p.drawPath(lens);
        p.drawPath(plus_path({0.42, 0.42}, 0.3, 0.08));
        p.drawPolygon(QPolygonF({{0.62, 0.7}, {0.7, 0.62}, {0.94, 0.86}, {0.86, 0.94}}));
        return true;
    }
    default: return false;
    }
}

// Draws icon `index` when it is one of 86 to 101; false for the others.
bool draw_icons_86_to_101(QPainter& p, int index)
{
    switch (index) {
    case 86: {  // question mark: help
        QPainterPath ring;
        ring.addEllipse(QPointF(0.5, 0.5), 0.45, 0.45);
        ring.addEllipse(QPointF(0.5, 0.5), 0.33, 0.33);
        ring.setFillRule(Qt::OddEvenFill);
        p.drawPath(ring);
        p.drawEllipse(QPointF(0.5, 0.5), 0.1, 0.1);
        return true;
    }
    case 88:  // three sliders: media tools
        for (int i = 0; i < 3; ++i) {
            const double y = 0.2 + i * 0.3;
            p.drawRect(QRectF(0.08, y - 0.03, 0.84, 0.06));
            p.drawRect(QRectF(0.2 + ((i * 2) % 3) * 0.22, y - 0.11, 0.14, 0.22));
        }
        return true;
    case 89:  // cloud
        p.drawEllipse(QPointF(0.35, 0.6), 0.2, 0.2);
        p.drawEllipse(QPointF(0.55, 0.45), 0.25, 0.25);
        p.drawEllipse(QPointF(0.72, 0.62), 0.18, 0.18);
        p.drawRect(QRectF(0.35, 0.6, 0.37, 0.2));
        return true;
    case 96:  // an arrow down onto a line: download
        arrow(p, {0.5, 0.06}, {0.5, 0.72}, 0.32, 0.15);
        p.drawRect(QRectF(0.12, 0.82, 0.76, 0.1));
        return true;
    case 98:  // dot
        p.drawEllipse(QPointF(0.5, 0.5), 0.2, 0.2);
        return true;
    case 99:  // person: artists
        p.drawEllipse(QPointF(0.5, 0.3), 0.18, 0.18);
        p.drawChord(QRectF(0.15, 0.55, 0.7, 0.7), 0, 180 * 16);
        return true;
    case 100: {  // folder with an arrow into it: move to folder
        QPainterPath mark;
        mark.addPolygon(QPolygonF({{0.28, 0.5}, {0.52, 0.5}, {0.52, 0.4}, {0.74, 0.56}, {0.52, 0.72}, {0.52, 0.62},
                                   {0.28, 0.62}}));
        folder_with(p, mark);
        return true;
    }
    case 101: {  // two pages: copy to folder
        QPainterPath back;
        back.addRect(QRectF(0.1, 0.06, 0.5, 0.64));
        QPainterPath gap;
        gap.addRect(QRectF(0.3, 0.24, 0.64, 0.74));
        p.drawPath(back.subtracted(gap));
        page(p, QRectF(0.38, 0.3, 0.52, 0.64));
        return true;
    }
    default: return false;
    }
}

// Draws icon `index` in the unit square (the painter is scaled to the
// size). Numbers the program does not use get a plain outlined polygon.
void draw_icon(QPainter& p, int index)
{
    p.setPen(Qt::NoPen);
    if (draw_icons_0_to_6(p, index)
        || draw_icons_7_to_19(p, index)
        || draw_icons_21_to_29(p, index)
        || draw_icons_30_to_35(p, index)
        || draw_icons_36_to_43(p, index)
        || draw_icons_44_to_53(p, index)
        || draw_icons_54_to_65(p, index)
        || draw_icons_66_to_70(p, index)
        || draw_icons_71_to_78(p, index)
        || draw_icons_79_to_85(p, index)
        || draw_icons_86_to_101(p, index))
        return;
    // An outlined polygon.
    const int sides = 3 + index % 6;
    const double turn = (index / 6) * 0.3;
    QPainterPath shape;
    shape.addPolygon(regular(sides, 0.44, turn));
    shape.addPolygon(regular(sides, 0.2 + (index % 3) * 0.05, turn));
    shape.setFillRule(Qt::OddEvenFill);
    p.drawPath(shape);
}

QImage icon_strip(int size)
{
    QImage strip(size * icon_count, size, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x3A, 0x46, 0x54));  // dark slate: readable on the light dialog colours
    for (int i = 0; i < icon_count; ++i) {
        p.save();
        p.translate(i * size, 0);
        p.scale(size, size);
        draw_icon(p, i);
        p.restore();
    }
    return strip;
}

// A transparent picture of width x height with an antialiased painter on
// it, filled by `paint`.
template <typename Paint>
QImage drawn(int width, int height, Paint paint)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    paint(p);
    return image;
}

const QColor shell_grey(0x4A, 0x50, 0x58);
const QColor light_grey(0xD8, 0xDC, 0xE0);
const QColor label_white(0xF4, 0xF4, 0xEE);
const QColor window_dark(0x22, 0x26, 0x2B);

// An instant photo: a white frame with a wider bottom border round an
// empty grey picture.
QImage instant_photo()
{
    return drawn(300, 300, [](QPainter& p) {
        p.setBrush(label_white);
        p.drawRoundedRect(QRectF(20, 10, 260, 280), 6, 6);
        p.setBrush(light_grey);
        p.drawRect(QRectF(40, 30, 220, 200));
    });
}

// The two reels of a cassette, centred at (x1, y) and (x2, y).
void reels(QPainter& p, double x1, double x2, double y, double r)
{
    for (const double x : {x1, x2}) {
        p.setBrush(label_white);
        p.drawEllipse(QPointF(x, y), r, r);
        p.setBrush(window_dark);
        p.drawEllipse(QPointF(x, y), r * 0.45, r * 0.45);
    }
}

// A video cassette seen from the front: a dark body, a label, a window
// with two reels.
QImage video_cassette()
{
    return drawn(256, 256, [](QPainter& p) {
        p.setBrush(shell_grey);
        p.drawRoundedRect(QRectF(8, 58, 240, 140), 8, 8);
        p.setBrush(label_white);
        p.drawRect(QRectF(28, 70, 200, 34));
        p.setBrush(window_dark);
        p.drawRoundedRect(QRectF(58, 118, 140, 56), 6, 6);
        reels(p, 92, 164, 146, 20);
    });
}

// An audio cassette: a body, a label band with a window and two reels, the
// trapezoid at the bottom edge.
QImage audio_cassette()
{
    return drawn(300, 190, [](QPainter& p) {
        p.setBrush(shell_grey);
        p.drawRoundedRect(QRectF(6, 6, 288, 178), 12, 12);
        p.setBrush(label_white);
        p.drawRoundedRect(QRectF(26, 22, 248, 104), 6, 6);
        p.setBrush(window_dark);
        p.drawRoundedRect(QRectF(82, 56, 136, 46), 18, 18);
        reels(p, 110, 190, 79, 18);
        p.setBrush(light_grey);
        p.drawPolygon(QPolygonF({{70, 184}, {88, 140}, {212, 140}, {230, 184}}));
    });
}

// A floppy disk: a square body with a cut corner, the metal shutter at
// the top and the white label below.
QImage floppy_disk()
{
    return drawn(300, 298, [](QPainter& p) {
        p.setBrush(shell_grey);
        p.drawPolygon(QPolygonF({{10, 10}, {262, 10}, {290, 38}, {290, 288}, {10, 288}}));
        p.setBrush(light_grey);
        p.drawRect(QRectF(70, 10, 150, 92));
        p.setBrush(shell_grey);
        p.drawRect(QRectF(172, 24, 30, 64));
        p.setBrush(label_white);
        p.drawRoundedRect(QRectF(40, 140, 220, 134), 4, 4);
    });
}

// The search bar: a light rounded field with a magnifier and a typed
// search in it.
QImage search_example()
{
    return drawn(420, 64, [](QPainter& p) {
        p.setBrush(window_dark);
        p.drawRoundedRect(QRectF(0, 0, 420, 64), 8, 8);
        p.setBrush(label_white);
        p.drawRoundedRect(QRectF(12, 12, 396, 40), 6, 6);
        p.setPen(QPen(shell_grey, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(34, 29), 8, 8);
        p.drawLine(QPointF(40, 35), QPointF(47, 42));
        QFont font;
        font.setPixelSize(20);
        p.setFont(font);
        p.drawText(QRectF(60, 12, 340, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("#London 2017"));
    });
}

// The program's mark: a rounded tile shaded through the plasma's colours,
// a white photo frame on it with two hills and a sun.
QImage diagnostics_logo()
{
    return drawn(64, 64, [](QPainter& p) {
        QConicalGradient plasma(QPointF(32, 32), 45);
        const QColor stops[] = {{0xEE, 0x32, 0x40}, {0xEE, 0xDD, 0x22}, {0x32, 0xEE, 0x99},
                                {0x22, 0x88, 0xEE}, {0x99, 0x32, 0xEE}, {0xEE, 0x32, 0x40}};
        for (int i = 0; i < 6; ++i)
            plasma.setColorAt(i / 5.0, stops[i]);
        p.setBrush(plasma);
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(QRectF(14, 17, 38, 32), 3, 3);
        p.setBrush(label_white);
        p.drawRoundedRect(QRectF(12, 15, 38, 32), 3, 3);
        p.setBrush(window_dark);
        p.drawRect(QRectF(15, 18, 32, 26));
        p.setBrush(QColor(0xEE, 0xDD, 0x22));
        p.drawEllipse(QPointF(39, 25), 3.5, 3.5);
        QPainterPath hills;
        hills.moveTo(15, 44);
        hills.lineTo(24, 30);
        hills.lineTo(30, 38);
        hills.lineTo(35, 33);
        hills.lineTo(47, 44);
        hills.closeSubpath();
        p.setBrush(QColor(0x32, 0xB4, 0x99));
        p.drawPath(hills);
    });
}

int run(std::span<char*> args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tsv-probe make-art DIR\n");
        return 2;
    }
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const std::string dir = args[0];
    const std::pair<const char*, QImage> pictures[] = {
        {"drop_shadow.png", drop_shadow()},
        {"inner_edge.png", inner_edge()},
        {"icons16.png", icon_strip(16)},
        {"icons32.png", icon_strip(32)},
        {"icons64.png", icon_strip(64)},
        {"placeholder_photo.png", instant_photo()},
        {"placeholder_video.png", video_cassette()},
        {"placeholder_audio.png", audio_cassette()},
        {"placeholder_other.png", floppy_disk()},
        {"search_example.png", search_example()},
        {"diagnostics_logo.png", diagnostics_logo()},
    };
    for (const auto& [file, picture] : pictures) {
        const std::string path = dir + "/" + file;
        if (!picture.save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "make-art: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

const probe::registration reg("make-art", "DIR", run);

}  // namespace make_art_probe
