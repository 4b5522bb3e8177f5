// render/resource_cache.h: the process-wide caches of painting objects:
// fonts by font kind, their text heights, solid brushes by colour, pens and
// string formats. Every getter makes its object on first use and keeps it;
// fonts and heights are dropped when the text size changes, the rest lives
// until shutdown_gdi. The cache keeps the base size its fonts are made for
// (the "FontSize" setting, applied through set_font_size), so that no font
// of another size is ever handed out. The program's face is Carlito (metric-compatible with
// the face the layout was made for) in three sizes derived from font_size.
// User-interface thread only (a QGuiApplication must exist); no locks.
//
// Font kinds: 0 normal (font_size), 1 one and a half times (font_size x 3 /
// 2, truncated), 2 three times; any other kind takes the system's default
// size. Heights are GDI-style: a negative value is the character height in
// pixels.
#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>

#include <cstdint>

namespace ui {

// The base font height the fonts are made for, negative pixels; -16 until
// set_font_size (-13 small, -16 medium, -21 large).
int font_size();

// Makes `size` the base font height and drops the fonts and heights made
// for the old one (references handed out before become invalid); nothing
// changes when it is the current size. Then call the canvas's
// fonts_changed.
void set_font_size(int size);

// The face every font kind uses.
inline constexpr const char* font_face = "Carlito";

// The GDI-style height of a font kind at the current font_size: font_size,
// font_size x 3 / 2 (truncated toward zero) or font_size x 3; 0 (the
// system's default size) for any other kind.
int font_kind_height(int kind);
// The same for the base height `base` in place of font_size.
int font_kind_height(int kind, int base);

// The kind (0, 1 or 2) whose font at the base height `base` is `font`: the
// program's face at that kind's pixel size; -1 for any other font. Tells
// which kind a window's font was made as before the size changed.
int font_kind_of(const QFont& font, int base);

// The font of a kind at the current font_size: Carlito, normal weight,
// kerning off (so that drawn text keeps the measured advances). Made on
// first use; the reference stays valid until clear_font_cache.
const QFont& get_font(int kind);

// The text height (ascent + descent, pixels) of a kind's font; measured on
// first use and kept until clear_font_height_cache.
int get_font_height(int kind);

// The text height (ascent + descent, pixels) of `font`.
int measure_font_height(const QFont& font);

// The solid brush of a 0x00BBGGRR colour. The key is the low 24 bits, so
// colours that differ only in the top byte share one brush.
const QBrush& get_solid_brush(std::uint32_t colorref);

// The solid brush of a 0xAARRGGBB colour (alpha included in the key).
const QBrush& get_argb_brush(std::uint32_t argb);

// The 2.6-pixel pen of a 0xAARRGGBB colour, for rounded outlines. Keyed by
// the colour XOR 260 (the width in hundredths).
const QPen& get_pen(std::uint32_t argb);

// How a text is placed by a string format: Qt alignment and text flags, and
// where an overlong single line is cut with an ellipsis.
struct string_format {
    int flags = 0;
    Qt::TextElideMode elide = Qt::ElideNone;
};

// Format kinds: 1 one line, left, cut with an ellipsis; 2 the same centred;
// 3 the same right-aligned; any other kind wraps, left-aligned, uncut.
const string_format& get_string_format(int kind);

// Drops every cached font; references handed out before become invalid.
void clear_font_cache();

// Drops every cached font height.
void clear_font_height_cache();

// Drops every cache (at the end of the program, after the last paint).
void shutdown_gdi();

}  // namespace ui
