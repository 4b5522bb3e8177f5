// render/resource_cache.cpp: lazily filled maps of painting objects.
#include "render/resource_cache.h"

#include "render/colors.h"

#include <QFontMetrics>

#include <cstdlib>
#include <map>

namespace ui {

namespace {

// The base font height and the fonts and heights made for it, in one
// owner: a change of size drops exactly what was made for the old one.
struct font_set {
    int base_size = -16;  // the GDI-style height of kind 0
    std::map<int, QFont> fonts;
    std::map<int, int> heights;
};

// Built on the first call rather than at program start, as are the other caches below, so no
// painting object is made before something asks for one.
font_set& fonts()
{
    static font_set set;
    return set;
}

std::map<int, QFont>& font_cache()
{
    return fonts().fonts;
}

std::map<int, int>& height_cache()
{
    return fonts().heights;
}

std::map<std::uint32_t, QBrush>& brush_cache()
{
    static std::map<std::uint32_t, QBrush> cache;
    return cache;
}

// Kept apart from brush_cache because the same number means different colours in the two layouts:
// 0x0000FF is red as a colorref, but fully transparent blue as ARGB.
std::map<std::uint32_t, QBrush>& argb_brush_cache()
{
    static std::map<std::uint32_t, QBrush> cache;
    return cache;
}

std::map<std::uint32_t, QPen>& pen_cache()
{
    static std::map<std::uint32_t, QPen> cache;
    return cache;
}

std::map<int, string_format>& format_cache()
{
    static std::map<int, string_format> cache;
    return cache;
}

// Looks `key` up in `cache`, inserting make() when absent.
template <class Map, class Make>
const typename Map::mapped_type& find_or_make(Map& cache, const typename Map::key_type& key, Make make)
{
    // lower_bound finds either the key or the place where it belongs, so a miss can insert there
    // without a second search. make runs only on a miss. Map entries do not move, so references
    // handed out stay valid while other keys are added.
    auto it = cache.lower_bound(key);
    if (it != cache.end() && it->first == key)
        return it->second;
    return cache.emplace_hint(it, key, make())->second;
}

QFont make_font(int kind)
{
    QFont font(QString::fromLatin1(font_face));
    font.setWeight(QFont::Normal);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferAntialias);
    const int height = font_kind_height(kind);
    // Qt wants a positive pixel size, so -16 becomes 16. A height of 0 sets nothing and leaves the
    // system's default size.
    if (height != 0)
        font.setPixelSize(height < 0 ? -height : height);
    return font;
}

string_format make_format(int kind)
{
    // The single-line flag also makes line breaks in the text count as spaces.
    const int one_line = Qt::TextSingleLine | Qt::AlignVCenter;
    switch (kind) {
    case 1: return {one_line | Qt::AlignLeft, Qt::ElideRight};
    case 2: return {one_line | Qt::AlignHCenter, Qt::ElideRight};
    case 3: return {one_line | Qt::AlignRight, Qt::ElideRight};
    default: return {Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, Qt::ElideNone};
    }
}

}  // namespace

int font_kind_height(int kind)
{
    return font_kind_height(kind, fonts().base_size);
}

int font_kind_height(int kind, int base)
{
    switch (kind) {
    case 0: return base;
    // Multiplies before dividing: -13 gives -39 / 2 = -19, whereas halving first would give -18.
    case 1: return base * 3 / 2;
    case 2: return base * 3;
    default: return 0;
    }
}

int font_kind_of(const QFont& font, int base)
{
    if (font.family() != QLatin1String(font_face))
        return -1;
    // The smallest matching kind wins: at base -1, kinds 0 and 1 both come to one pixel and the
    // answer is 0. A height of 0 matches nothing, nor does a font set in points, whose pixelSize
    // is -1.
    for (const int kind : {0, 1, 2})
        if (const int height = font_kind_height(kind, base); height != 0 && font.pixelSize() == std::abs(height))
            return kind;
    return -1;
}

const QFont& get_font(int kind)
{
    return find_or_make(font_cache(), kind, [kind] { return make_font(kind); });
}

int measure_font_height(const QFont& font)
{
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

int get_font_height(int kind)
{
    // A miss here also makes and caches the font of that kind.
    return find_or_make(height_cache(), kind, [kind] { return measure_font_height(get_font(kind)); });
}

const QBrush& get_solid_brush(std::uint32_t colorref)
{
    const std::uint32_t key = colorref & 0xFFFFFF;
    return find_or_make(brush_cache(), key, [key] { return QBrush(qcolor_from_colorref(key)); });
}

const QBrush& get_argb_brush(std::uint32_t argb)
{
    return find_or_make(argb_brush_cache(), argb, [argb] { return QBrush(qcolor_from_argb(argb)); });
}

const QPen& get_pen(std::uint32_t argb)
{
    constexpr std::uint32_t width_hundredths = 260;
    // XOR with a constant maps different colours to different keys, so no two colours share a pen.
    return find_or_make(pen_cache(), argb ^ width_hundredths, [argb] {
        QPen pen(qcolor_from_argb(argb));
        pen.setWidthF(width_hundredths / 100.0);
        return pen;
    });
}

const string_format& get_string_format(int kind)
{
    return find_or_make(format_cache(), kind, [kind] { return make_format(kind); });
}

int font_size()
{
    return fonts().base_size;
}

void set_font_size(int size)
{
    if (size == fonts().base_size)
        return;
    // Heights are measured from the fonts, so both maps must go together. A height left behind
    // would describe a font of the old size.
    fonts().base_size = size;
    clear_font_cache();
    clear_font_height_cache();
}

void clear_font_cache()
{
    font_cache().clear();
}

void clear_font_height_cache()
{
    height_cache().clear();
}

// Empties the maps ahead of static destruction, which comes only after main returns. The base size
// stays, and a getter called later would fill its map again.
void shutdown_gdi()
{
    brush_cache().clear();
    font_cache().clear();
    argb_brush_cache().clear();
    format_cache().clear();
    pen_cache().clear();
    height_cache().clear();
}

}  // namespace ui
