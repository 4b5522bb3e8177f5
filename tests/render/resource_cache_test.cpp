// tests/render/resource_cache_test.cpp: font kinds and sizes, the brush key
// and what a text-size change drops; the icon lists at both sizes.
#include "render/image_lists.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace {

// Restores the default text size after a test changed it.
class FontSizeGuard {
public:
    ~FontSizeGuard()
    {
        ui::set_font_size(-16);
        ui::clear_metrics_cache();
    }
};

TEST(FontKinds, DeriveTheirHeightsFromTheBaseSize)
{
    FontSizeGuard guard;
    EXPECT_EQ(ui::font_kind_height(0), -16);
    EXPECT_EQ(ui::font_kind_height(1), -24);
    EXPECT_EQ(ui::font_kind_height(2), -48);
    EXPECT_EQ(ui::font_kind_height(3), 0);
    ui::set_font_size(-21);
    EXPECT_EQ(ui::font_kind_height(1), -31);  // -31.5 truncated toward zero
    EXPECT_EQ(ui::font_kind_height(2), -63);
}

// A window's font tells the kind it was made as at the old size, so that
// a size change gives it the same kind at the new size; other fonts (the
// system's, another face, another size) are no kind.
TEST(FontKinds, AFontIsKnownByItsKindAtTheSizeItWasMadeFor)
{
    FontSizeGuard guard;
    const QFont medium[] = {ui::get_font(0), ui::get_font(1), ui::get_font(2)};
    ui::set_font_size(-21);
    for (const int kind : {0, 1, 2}) {
        EXPECT_EQ(ui::font_kind_of(medium[kind], -16), kind);
        EXPECT_EQ(ui::font_kind_of(ui::get_font(kind), -21), kind);
        EXPECT_EQ(ui::font_kind_of(medium[kind], -21), -1) << "made for another size";
    }
    QFont other_face = medium[0];
    other_face.setFamily(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(ui::font_kind_of(other_face, -16), -1);
    EXPECT_EQ(ui::font_kind_of(QFont(), -16), -1) << "the system's font";
    EXPECT_EQ(ui::font_kind_of(ui::get_font(3), -21), -1) << "kind 3 has no size of its own";
}

TEST(FontKinds, UseCarlitoWithoutKerning)
{
    const QFont& font = ui::get_font(0);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Carlito"));
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_FALSE(font.kerning());
    // Kind 3 keeps the default size of the system.
    EXPECT_EQ(ui::get_font(3).pixelSize(), -1);
}

TEST(FontKinds, TextSizeChangeRemakesFontsAndHeightsButKeepsBrushes)
{
    FontSizeGuard guard;
    const int medium = ui::get_font_height(1);
    const QBrush* brush = &ui::get_solid_brush(0x123456);
    ASSERT_EQ(ui::get_font(1).pixelSize(), 24);
    EXPECT_EQ(&ui::get_font(1), &ui::get_font(1));  // cached

    ui::set_font_size(-21);
    EXPECT_EQ(ui::font_size(), -21);
    EXPECT_EQ(ui::get_font(1).pixelSize(), 31) << "no font of the old size is handed out";
    EXPECT_GT(ui::get_font_height(1), medium);
    EXPECT_EQ(ui::get_font_height(1), ui::measure_font_height(ui::get_font(1)));
    EXPECT_EQ(&ui::get_solid_brush(0x123456), brush);
}

TEST(TextHeights, GrowWithTheFontKind)
{
    const int normal = ui::get_font_height(0);
    EXPECT_GE(normal, 16);
    EXPECT_LT(normal, 16 * 2);
    EXPECT_GT(ui::get_font_height(1), normal);
    EXPECT_GT(ui::get_font_height(2), ui::get_font_height(1));
    EXPECT_EQ(ui::measure_text("Tyg", 0, ui::align_left, 1000).cy, normal);
}

TEST(BrushKey, IgnoresTheTopByte)
{
    const QBrush& plain = ui::get_solid_brush(0x00336699);
    EXPECT_EQ(&ui::get_solid_brush(0xFF336699), &plain);
    EXPECT_NE(&ui::get_solid_brush(0x00336698), &plain);
    // 0x00BBGGRR: red is the low byte.
    EXPECT_EQ(plain.color(), QColor(0x99, 0x66, 0x33));
}

TEST(StringFormats, CutOneLineOrWrap)
{
    EXPECT_EQ(ui::get_string_format(1).elide, Qt::ElideRight);
    EXPECT_TRUE(ui::get_string_format(2).flags & Qt::AlignHCenter);
    EXPECT_TRUE(ui::get_string_format(3).flags & Qt::AlignRight);
    EXPECT_TRUE(ui::get_string_format(0).flags & Qt::TextWordWrap);
    EXPECT_EQ(ui::get_string_format(0).elide, Qt::ElideNone);
}

// The alpha of an icon scaled to 16 pixels, for comparing shapes.
QImage alpha_at_16(const QImage& icon)
{
    return icon.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Alpha8);
}

TEST(IconStrips, ShowTheSameIconAtBothSizes)
{
    const ui::image_list& small = ui::small_icons();
    const ui::image_list& large = ui::large_icons();
    EXPECT_EQ(&ui::small_icons(), &small);
    EXPECT_EQ(small.icon_size(), 16);
    EXPECT_EQ(large.icon_size(), 32);
    ASSERT_EQ(small.count(), large.count());
    ASSERT_GE(small.count(), 100);
    EXPECT_TRUE(small.icon(small.count()).isNull());
    EXPECT_TRUE(small.icon(-1).isNull());

    for (const int index : {0, 13, 21, 67, 89, 98}) {
        SCOPED_TRACE(index);
        const QImage a = alpha_at_16(small.icon(index));
        const QImage b = alpha_at_16(large.icon(index));
        ASSERT_EQ(small.icon(index).size(), QSize(16, 16));
        ASSERT_EQ(large.icon(index).size(), QSize(32, 32));
        long difference = 0;
        long ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                difference += std::abs(a.pixelColor(x, y).alpha() - b.pixelColor(x, y).alpha());
                ink += a.pixelColor(x, y).alpha();
            }
        EXPECT_GT(ink, 255 * 8) << "the icon is drawn";
        EXPECT_LT(difference, ink / 3) << "the two sizes show one shape";
    }
}

TEST(IconStrips, NeighboursDiffer)
{
    const ui::image_list& large = ui::large_icons();
    for (int index = 0; index + 1 < large.count(); ++index)
        EXPECT_NE(large.icon(index), large.icon(index + 1)) << index;
}

}  // namespace
