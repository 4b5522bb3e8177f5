// tools/tsv-probe/make_art_command.cpp: `tsv-probe make-art DIR` draws the
// renderer's built-in pictures into DIR (resources/render, run by
// resources/make-art):
//  - drop_shadow.png (164 x 164): black with a soft alpha blob, 180 over the
//    centre falling to 1 at the border, the product of one falloff per axis;
//  - inner_edge.png (256 x 256): black, alpha 0 in the middle rising towards
//    every border (215 at an edge, 249 in a corner);
//  - icons16.png, icons32.png and icons64.png: the icon strips, icon n drawn from the same
//    shapes at both sizes;
//  - placeholder_photo.png (300 x 300, an empty instant-photo frame),
//    placeholder_video.png (256 x 256, a video cassette),
//    placeholder_audio.png (300 x 190, an audio cassette) and
//    placeholder_other.png (300 x 298, a floppy disk): the pictures shown
//    for items without a picture of their own;
//  - search_example.png (420 x 64): the search bar with a typed search, the
//    example picture of the about page.
#include "probe.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QFont>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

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

// Draws icon `index` in the unit square (the painter is scaled to the size).
void draw_icon(QPainter& p, int index)
{
    const double w = 0.12;  // stroke width
    p.setPen(Qt::NoPen);
    switch (index) {
    case 0:  // plus: add
        p.drawRect(QRectF(0.44, 0.15, w, 0.7));
        p.drawRect(QRectF(0.15, 0.44, 0.7, w));
        return;
    case 7:  // the program: a photo frame with a peak
        p.drawPolygon(QPolygonF({{0.1, 0.85}, {0.4, 0.35}, {0.6, 0.65}, {0.72, 0.5}, {0.9, 0.85}}));
        p.drawEllipse(QPointF(0.72, 0.25), 0.1, 0.1);
        return;
    case 13:  // bin: remove, delete
        p.drawRect(QRectF(0.2, 0.18, 0.6, w));
        p.drawRect(QRectF(0.4, 0.1, 0.2, 0.1));
        p.drawPolygon(QPolygonF({{0.26, 0.34}, {0.74, 0.34}, {0.68, 0.9}, {0.32, 0.9}}));
        return;
    case 21:  // folder
    case 25:
        p.drawPolygon(QPolygonF({{0.08, 0.2}, {0.4, 0.2}, {0.48, 0.3}, {0.92, 0.3}, {0.92, 0.82}, {0.08, 0.82}}));
        return;
    case 29: {  // location pin
        QPainterPath pin;
        pin.moveTo(0.5, 0.95);
        pin.cubicTo(0.2, 0.6, 0.15, 0.45, 0.15, 0.38);
        pin.arcTo(QRectF(0.15, 0.05, 0.7, 0.66), 180, -180);
        pin.cubicTo(0.85, 0.45, 0.8, 0.6, 0.5, 0.95);
        pin.addEllipse(QPointF(0.5, 0.38), 0.14, 0.14);
        pin.setFillRule(Qt::OddEvenFill);
        p.drawPath(pin);
        return;
    }
    case 40: {  // gear: options and settings
        QPainterPath gear;
        gear.addPolygon(star(8, 0.45, 0.33));
        gear.addEllipse(QPointF(0.5, 0.5), 0.13, 0.13);
        gear.setFillRule(Qt::OddEvenFill);
        p.drawPath(gear);
        return;
    }
    case 42:  // pause: two upright bars
        p.drawRect(QRectF(0.24, 0.16, 0.18, 0.68));
        p.drawRect(QRectF(0.58, 0.16, 0.18, 0.68));
        return;
    case 45:  // play: a triangle pointing right
        p.drawPolygon(QPolygonF({{0.26, 0.14}, {0.86, 0.5}, {0.26, 0.86}}));
        return;
    case 53:  // disk: save
        p.drawPolygon(QPolygonF({{0.12, 0.12}, {0.75, 0.12}, {0.88, 0.25}, {0.88, 0.88}, {0.12, 0.88}}));
        return;
    case 57: {  // magnifier: search
        QPainterPath lens;
        lens.addEllipse(QPointF(0.42, 0.42), 0.3, 0.3);
        lens.addEllipse(QPointF(0.42, 0.42), 0.18, 0.18);
        lens.setFillRule(Qt::OddEvenFill);
        p.drawPath(lens);
        p.drawPolygon(QPolygonF({{0.6, 0.68}, {0.68, 0.6}, {0.92, 0.84}, {0.84, 0.92}}));
        return;
    }
    case 67: {  // star outline: rate, a star not lit
        QPainterPath outline;
        outline.addPolygon(star(5, 0.46, 0.2));
        outline.addPolygon(star(5, 0.3, 0.12));
        outline.setFillRule(Qt::OddEvenFill);
        p.drawPath(outline);
        return;
    }
    case 68:  // filled star: a lit star of a rating
        p.drawPolygon(star(5, 0.46, 0.2));
        return;
    case 70: {  // tag
        QPainterPath tag;
        tag.addPolygon(QPolygonF({{0.1, 0.1}, {0.5, 0.1}, {0.92, 0.52}, {0.52, 0.92}, {0.1, 0.5}, {0.1, 0.1}}));
        tag.addEllipse(QPointF(0.28, 0.28), 0.07, 0.07);
        tag.setFillRule(Qt::OddEvenFill);
        p.drawPath(tag);
        return;
    }
    case 72:  // calendar: dates
        p.drawRect(QRectF(0.12, 0.18, 0.76, 0.18));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(0.14 + col * 0.26, 0.42 + row * 0.17, 0.2, 0.12));
        return;
    case 86: {  // question mark: help
        QPainterPath ring;
        ring.addEllipse(QPointF(0.5, 0.5), 0.45, 0.45);
        ring.addEllipse(QPointF(0.5, 0.5), 0.33, 0.33);
        ring.setFillRule(Qt::OddEvenFill);
        p.drawPath(ring);
        p.drawEllipse(QPointF(0.5, 0.5), 0.1, 0.1);
        return;
    }
    case 89:  // cloud
        p.drawEllipse(QPointF(0.35, 0.6), 0.2, 0.2);
        p.drawEllipse(QPointF(0.55, 0.45), 0.25, 0.25);
        p.drawEllipse(QPointF(0.72, 0.62), 0.18, 0.18);
        p.drawRect(QRectF(0.35, 0.6, 0.37, 0.2));
        return;
    case 98:  // dot
        p.drawEllipse(QPointF(0.5, 0.5), 0.2, 0.2);
        return;
    case 99:  // person: artists
        p.drawEllipse(QPointF(0.5, 0.3), 0.18, 0.18);
        p.drawChord(QRectF(0.15, 0.55, 0.7, 0.7), 0, 180 * 16);
        return;
    default: {  // a distinct outlined polygon per index
        const int sides = 3 + index % 6;
        const double turn = (index / 6) * 0.3;
        QPainterPath shape;
        shape.addPolygon(regular(sides, 0.44, turn));
        shape.addPolygon(regular(sides, 0.2 + (index % 3) * 0.05, turn));
        shape.setFillRule(Qt::OddEvenFill);
        p.drawPath(shape);
        return;
    }
    }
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

}  // namespace
