// tests/render/painted_controls_test.cpp: the painting helpers and the
// painted buttons, toolbar buttons and menu items. Colour rules are checked
// by their numbers; whole pictures against golden images made by this test
// (TSV_UPDATE_GOLDENS=1 writes them: tests/fixtures/render/make-goldens),
// compared with a tolerance so that font rendering details do not matter.
#include "media/surface.h"
#include "render/button_painting.h"
#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The picture starts filled with theme colour 11, not transparent, so whatever paint leaves
// uncovered shows that grey. The tests below count dark pixels as ink, which works because this
// fill is lighter than their limit of 100.
QImage painted(int w, int h, const std::function<void(QPainter&)>& paint)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(ui::qcolor_from_colorref(ui::theme_color(11)));
    QPainter p(&image);
    paint(p);
    return image;
}

// QColor made from a QRgb drops the alpha and is opaque, so the result can be compared with plain
// three-channel colours.
QColor at(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// Colours here are COLORREF values, 0xBBGGRR, with red in the lowest byte. The first check steps
// 0xBC down by 100: 188 - 100 = 88, which is 0x58. The second steps 0x33 up by 48: 51 + 48 = 99,
// which is 0x63.
TEST(ColourRules, StepAverageAndTint)
{
    EXPECT_EQ(ui::contrast_step(0xBCBCBC, 100), 0x585858u) << "light colours step darker";
    EXPECT_EQ(ui::contrast_step(0x333333, 48), 0x636363u) << "dark colours step lighter";
    // The FF channel makes the whole colour count as light, so all three channels go down: 0xFF -
    // 48 = 0xCF, and 0x10 - 48 would be negative and stops at 0.
    EXPECT_EQ(ui::contrast_step(0x10FF10, 48), 0x00CF00u) << "one bright channel decides; clamped at 0";
    EXPECT_EQ(ui::add_to_channels(0xFFF0F0F0, 32), 0xFFFFFFFFu) << "the top byte is kept";
    // Each byte is halved on its own and rounded down, 255 / 2 = 127 = 0x7F, with no carry from
    // one byte into the next.
    EXPECT_EQ(ui::average(0xFF000000, 0x00FFFFFF), 0x7F7F7F7Fu) << "all four bytes";
    // In COLORREF order 0x4032EE has red EE, green 32 and blue 40. Averaged with 0xAAAAAA it gives
    // red (170 + 238) / 2 = 204, green 110 and blue 117. A command without a marker, such as 100
    // below, gets its colour back unchanged.
    EXPECT_EQ(ui::tint_for_command(40613, 0xAAAAAA), ui::average(0xAAAAAA, 0x4032EE)) << "red marker";
    EXPECT_EQ(ui::tint_for_command(40608, 0xAAAAAA), ui::average(0xAAAAAA, 0x99EE32)) << "green marker";
    EXPECT_EQ(ui::tint_for_command(40612, 0xAAAAAA), ui::average(0xAAAAAA, 0x22DDEE)) << "yellow marker";
    EXPECT_EQ(ui::tint_for_command(100, 0xAAAAAA), 0xAAAAAAu);
    // With the first flag set the given colour is ignored and the second flag picks between two
    // fixed colours; with both clear it comes back as it was, top byte included.
    EXPECT_EQ(ui::pick_state_color(true, true, 0x123456), 0xFFEE9932u);
    EXPECT_EQ(ui::pick_state_color(true, false, 0x123456), 0xFFE9E9E9u);
    EXPECT_EQ(ui::pick_state_color(false, false, 0x123456), 0x123456u);
}

TEST(MoveInside, ShiftsWithoutResizing)
{
    const pix::recti bounds{0, 0, 100, 100};
    // Rectangles are left, top, right, bottom. This one sticks out by 20 on the right and 10
    // below, so it moves by -20 and -10 and stays 30 x 15.
    EXPECT_EQ(pix::recti::move_inside({90, 95, 120, 110}, bounds), (pix::recti{70, 85, 100, 100}));
    EXPECT_EQ(pix::recti::move_inside({-10, -5, 20, 5}, bounds), (pix::recti{0, 0, 30, 10}));
    // The rectangle is 200 wide in bounds of 100, so both sides cannot fit. The right edge goes
    // from 150 to 100 and the left edge follows to -100.
    EXPECT_EQ(pix::recti::move_inside({-50, 10, 150, 20}, bounds), (pix::recti{-100, 10, 100, 20}))
        << "wider than the bounds: right edges aligned";
}

TEST(PaintedIcons, DimmedIsDarkerAndSilhouetteIsWhite)
{
    const int dot = 98;  // a filled dot in the middle of its cell
    // Each call draws on a fresh black canvas. On black, a half-transparent pixel shows at half
    // its brightness and a white silhouette's grey value shows its coverage directly.
    const auto icon_at = [&](bool dimmed, bool silhouette) {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        ui::draw_icon(p, dot, 0, 0, /*small=*/false, dimmed, silhouette);
        return image;
    };
    const QColor plain = at(icon_at(false, false), 16, 16);
    const QColor dimmed = at(icon_at(true, false), 16, 16);
    const QColor white = at(icon_at(false, true), 16, 16);
    EXPECT_NEAR(dimmed.red(), plain.red() / 2, 3) << "half blended with black";
    EXPECT_EQ(white, QColor(255, 255, 255));
    const QImage soft = icon_at(false, true);
    // Row 16 runs across the whole dot. A mask without soft edges would give nothing but 0 and 255
    // there, so one grey strictly between 20 and 235 is enough to show that partial coverage
    // survived.
    bool partial = false;
    for (int x = 0; x < 32; ++x) {
        const int g = qGray(soft.pixel(x, 16));
        partial |= g > 20 && g < 235;
    }
    EXPECT_TRUE(partial) << "soft edges are kept";
}

TEST(RoundRect, FrameOnTheBackgroundWithTheInsideLeftAlone)
{
    // The arguments are fill, outline and background: green, red and white. Three distinct colours
    // let each probe below tell which part of the bitmap it hit.
    const QImage source = ui::make_round_rect_bitmap(0x00FF00, 0x0000FF, 0xFFFFFF);
    EXPECT_EQ(at(source, 0, 0), QColor(255, 255, 255)) << "corner outside: background";
    EXPECT_EQ(at(source, 16, 16), QColor(0, 255, 0)) << "inside: fill";
    EXPECT_GT(at(source, 16, 1).red(), 150) << "outline in red (0x0000FF)";

    // The black ground differs from fill, outline and background, so a pixel that is still black
    // was not painted. The middle (50, 30) must stay black, while (50, 15), five pixels below the
    // top edge, must already show the green fill.
    const QImage image = painted(100, 60, [](QPainter& p) {
        p.fillRect(0, 0, 100, 60, Qt::black);
        ui::draw_round_rect(p, {10, 10, 90, 50}, 0x00FF00, 0x0000FF, 0xFFFFFF);
    });
    EXPECT_EQ(at(image, 50, 30), QColor(0, 0, 0)) << "the centre is not drawn";
    EXPECT_EQ(at(image, 50, 15), QColor(0, 255, 0)) << "the edge strip is stretched";
    EXPECT_EQ(at(image, 10, 10), QColor(255, 255, 255)) << "the corner is copied";
}

TEST(MenuItems, GreyedTextIsHundredDarkerAndTabsSplitTheText)
{
    // The letters M have upright stems thick enough to cover some pixels completely, so the
    // darkest pixel gives the real text colour. Pixels on the edges of the strokes blend with the
    // ground and are lighter, which is why the minimum is taken and not an average.
    const QImage greyed = painted(200, 24, [](QPainter& p) {
        ui::draw_menu_item(p, {0, 0, 200, 24}, {.command = 1, .text = "MMMM", .greyed = true});
    });
    int darkest = 255;
    for (int x = 25; x < 100; ++x)
        for (int y = 0; y < 24; ++y)
            darkest = std::min(darkest, qGray(greyed.pixel(x, y)));
    EXPECT_NEAR(darkest, 0x58, 6) << "0xBCBCBC stepped by 100";

    const QImage split = painted(200, 24, [](QPainter& p) {
        ui::draw_menu_item(p, {0, 0, 200, 24}, {.command = 1, .text = "Open\tCtrl+O"});
    });
    // Counts the pixels darker than grey 100 in a range of columns over the full height of the
    // item; the end column is excluded. The three ranges checked leave gaps between them, so small
    // differences in font width do not matter.
    const auto ink_in = [&](int from, int to) {
        int ink = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 24; ++y)
                ink += qGray(split.pixel(x, y)) < 100;
        return ink;
    };
    EXPECT_GT(ink_in(25, 70), 10) << "the text on the left";
    EXPECT_GT(ink_in(120, 178), 10) << "the accelerator on the right";
    EXPECT_EQ(ink_in(80, 110), 0) << "nothing between";
}

TEST(MeasureButton, SizesFollowIndentIconAndText)
{
    const pix::sizei plain = ui::measure_button(ui::button_kind::push, "OK", -1, "", 400);
    // The expected width is built from the measured text, not written as a number, so the test
    // holds for whichever font is installed. The 16 is a margin of 8 on each side.
    const int ok = ui::measure_text("OK", 0, 4, 400).cx;
    EXPECT_EQ(plain.cx, 16 + ok + 1);
    EXPECT_EQ(plain.cy, ui::get_font_height(0) + 1 + 16);
    // A check box takes 24 more than a push button for its box. With the margin of 8 its text
    // starts at 32, the value the next test uses.
    const pix::sizei check = ui::measure_button(ui::button_kind::check_box, "OK", -1, "", 400);
    EXPECT_EQ(check.cx, plain.cx + 24);
    // An icon adds 40 to the width. The height becomes 56, which is 40 plus the two margins of 8,
    // and no longer follows the single line of text.
    const pix::sizei with_icon = ui::measure_button(ui::button_kind::push, "OK", 53, "", 400);
    EXPECT_EQ(with_icon.cx, plain.cx + 40);
    EXPECT_EQ(with_icon.cy, 56);
}

// A caption longer than the room measured for it wraps when painted: every
// line the measure counted shows ink, beside the box of a check box and
// within the measured width.
TEST(HostButton, ALongCaptionPaintsEveryMeasuredLine)
{
    const std::string caption = "Show the folders of removable drives and network shares in the navigation panel";
    const int line = ui::metrics_for(0).line_height();
    for (const auto kind : {ui::button_kind::check_box, ui::button_kind::push}) {
        // The room of 260 is the limit handed to the measure; the picture is then painted at
        // exactly the size it returned. If measuring and painting broke the lines at different
        // places, a line would be lost or run out of the face.
        const pix::sizei face = ui::measure_button(kind, caption, -1, "", 260);
        // Without this the test could pass on a caption that fits on one line and so say nothing
        // about wrapping.
        ASSERT_GE(face.cy, 3 * line) << "the caption takes several lines";
        // The canvas is 40 wider than the face, so text that runs past the right edge lands on
        // visible ground and is caught by the last loop.
        const QImage image = painted(face.cx + 40, face.cy, [&](QPainter& p) {
            ui::draw_host_button(p, {0, 0, face.cx, face.cy}, kind, {}, caption, -1, "", ui::theme_color(11));
        });
        // Ink is counted from where the text begins, so the drawn box and its check mark area are
        // not taken for a line of text.
        const int text_left = kind == ui::button_kind::check_box ? 32 : 8;
        int inked_lines = 0;
        // Cuts the face into bands one line high, from the very top and not from the first line of
        // text. A band counts as inked with more than 10 dark pixels, so a stray pixel or two does
        // not make a line.
        for (int top = 0; top + line <= face.cy; top += line) {
            int ink = 0;
            for (int y = top; y < top + line; ++y)
                for (int x = text_left; x < face.cx; ++x)
                    ink += qGray(image.pixel(x, y)) < 100;
            inked_lines += ink > 10;
        }
        // Takes off the two margins of 8 and rounds down. With a line height of 18 and a face 71
        // high: (71 - 16) / 18 = 3 lines, and the bands start at 0, 18 and 36, so all three must
        // show ink.
        const int lines = (face.cy - 16) / line;
        EXPECT_GE(inked_lines, lines) << "every line shows, kind " << static_cast<int>(kind);
        // ASSERT ends the test at the first dark pixel; EXPECT would report every one of them in
        // this strip.
        for (int y = 0; y < face.cy; ++y)
            for (int x = face.cx; x < face.cx + 40; ++x)
                ASSERT_GE(qGray(image.pixel(x, y)), 100) << "no ink past the measured width";
    }
}

// ---- Golden pictures of every state.

struct golden_case {
    // Serves twice: as the file name of the golden picture, without folder or ending, and as the
    // source of the test's name. It must therefore be unique among the cases.
    const char* name;
    int width, height;
    // Runs inside the test, long after golden_cases() has returned, so it has to own what it draws
    // with and not refer to locals of that function.
    std::function<void(QPainter&)> paint;
};

// Compares a picture with its stored one, or stores it when TSV_UPDATE_GOLDENS is set. Setting the
// variable to any value counts, even 0, and such a run compares nothing: it succeeds as soon as
// the file is written.
testing::AssertionResult matches_golden(const QImage& image, const char* name)
{
    const std::string path = std::string(TSV_FIXTURES_DIR) + "/render/" + name + ".png";
    if (std::getenv("TSV_UPDATE_GOLDENS")) {
        if (!image.save(QString::fromStdString(path), "PNG"))
            return testing::AssertionFailure() << "cannot write " << path;
        return testing::AssertionSuccess();
    }
    const QImage golden(QString::fromStdString(path));
    // QImage reports a file that is absent or unreadable as a null image, so both end here.
    if (golden.isNull())
        return testing::AssertionFailure() << "no golden picture " << path;
    // Has to come before the loop, which reads both pictures at the same coordinates.
    if (golden.size() != image.size())
        return testing::AssertionFailure() << "size differs from " << path;
    long total = 0;
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = golden.pixel(x, y);
            // The difference of two pixels is that of their most different channel, from 0 to 255.
            // Alpha is left out.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            total += d;
            worst = std::max(worst, d);
        }
    const double mean = static_cast<double>(total) / (image.width() * image.height());
    // The mean over the whole picture decides; worst is just reported. In a picture of 160 x 40 =
    // 6400 pixels the sum may reach 19200, so a few strongly different pixels along the letters
    // pass, while a changed fill of 4 levels everywhere fails.
    if (mean > 3.0)
        return testing::AssertionFailure() << name << ": mean difference " << mean << " (worst " << worst << ")";
    return testing::AssertionSuccess();
}

std::vector<golden_case> golden_cases()
{
    // The rectangle is fixed at 160 x 40, so cases made with this helper must give the same size.
    // The returned function copies its arguments; the text pointers stay valid because the callers
    // pass string literals.
    const auto button = [](ui::button_kind kind, ui::button_state state, const char* text, int icon = -1,
                           const char* detail = "") {
        return [=](QPainter& p) {
            ui::draw_host_button(p, {0, 0, 160, 40}, kind, state, text, icon, detail, ui::theme_color(11));
        };
    };
    const auto toolbar = [](ui::toolbar_button b, bool dark) {
        return [=](QPainter& p) {
            // The canvas comes filled with the light theme colour, so the dark cases first lay
            // down their own near-black ground.
            if (dark)
                p.fillRect(0, 0, 100, 28, ui::qcolor_from_colorref(0x111111));
            // The font is fetched when the case is painted, not while the list of cases is being
            // built.
            ui::draw_toolbar_button(p, {0, 0, 100, 28}, b, dark, ui::get_font(0));
        };
    };
    const auto menu = [](ui::menu_item item) {
        return [=](QPainter& p) { ui::draw_menu_item(p, {0, 0, 200, 24}, item); };
    };
    using k = ui::button_kind;
    // Most entries change one flag against a normal neighbour, so a failing name points at the
    // state that went wrong. A new entry needs its golden picture written before it can pass.
    return {
        {"button_normal", 160, 40, button(k::push, {}, "Cancel")},
        {"button_default", 160, 40, button(k::default_push, {}, "OK")},
        {"button_hot", 160, 40, button(k::push, {.hot = true}, "Cancel")},
        {"button_pressed", 160, 40, button(k::push, {.selected = true}, "Cancel")},
        {"button_focused", 160, 40, button(k::push, {.focused = true}, "Cancel")},
        {"button_disabled", 160, 40, button(k::push, {.disabled = true}, "Cancel")},
        {"button_icon_detail", 160, 40, button(k::push, {}, "Save", 53, "as a copy")},
        {"check_checked", 160, 40, button(k::check_box, {.checked = true}, "Backup")},
        {"check_pressed", 160, 40, button(k::check_box, {.selected = true}, "Backup")},
        {"radio_checked", 160, 40, button(k::radio, {.checked = true}, "Small")},
        {"toolbar_light", 100, 28, toolbar({.command = 1, .text = "Sort", .image = 57}, false)},
        {"toolbar_light_hot", 100, 28, toolbar({.command = 1, .text = "Sort", .image = 57, .hot = true}, false)},
        {"toolbar_light_pressed", 100, 28,
         toolbar({.command = 1, .text = "Sort", .image = 57, .pressed = true}, false)},
        {"toolbar_checked_delete", 100, 28,
         toolbar({.command = 40613, .text = "Delete", .image = 13, .checked = true}, false)},
        {"toolbar_disabled", 100, 28, toolbar({.command = 1, .text = "Sort", .image = 57, .enabled = false}, false)},
        {"toolbar_dark", 100, 28, toolbar({.command = 1, .text = "Tags", .image = 70}, true)},
        {"toolbar_dark_hot", 100, 28, toolbar({.command = 1, .text = "Tags", .image = 70, .hot = true}, true)},
        {"menu_normal", 200, 24, menu({.command = 1, .text = "Open\tCtrl+O", .icon = 21})},
        {"menu_selected", 200, 24, menu({.command = 1, .text = "Open\tCtrl+O", .icon = 21, .selected = true})},
        {"menu_checked", 200, 24, menu({.command = 40613, .text = "Flag for Delete", .checked = true})},
        {"menu_greyed", 200, 24, menu({.command = 1, .text = "Paste\tCtrl+V", .greyed = true})},
        {"menu_separator", 200, 24, menu({.command = 1, .text = "", .separator = true})},
    };
}

class PaintedGolden : public testing::TestWithParam<golden_case> {};

TEST_P(PaintedGolden, MatchesItsPicture)
{
    const auto& c = GetParam();
    EXPECT_TRUE(matches_golden(painted(c.width, c.height, c.paint), c.name));
}

// Turns a case name into a test name, since gtest names should hold just letters and digits:
// toolbar_light_hot becomes ToolbarLightHot. Names that differ in nothing but underscores or the
// case of a word's first letter would collide.
INSTANTIATE_TEST_SUITE_P(States, PaintedGolden, testing::ValuesIn(golden_cases()),
                         [](const auto& info) {
                             std::string name;
                             bool upper = true;
                             for (const char* p = info.param.name; *p; ++p) {
                                 if (*p == '_') {
                                     upper = true;
                                     continue;
                                 }
                                 name += upper ? static_cast<char>(std::toupper(*p)) : *p;
                                 upper = false;
                             }
                             return name;
                         });

TEST(PaintedStates, PressedButtonIsFlatAccentWithHalfwayText)
{
    const QImage image = painted(160, 40, [](QPainter& p) {
        ui::draw_host_button(p, {0, 0, 160, 40}, ui::button_kind::push, {.selected = true}, "MMMM", -1, "",
                             ui::theme_color(11));
    });
    EXPECT_EQ(at(image, 10, 5), ui::qcolor_from_colorref(0xEE9932)) << "accent fill";
    // Both points lie left of the caption and 25 rows apart, so a vertical gradient would give
    // them different colours.
    EXPECT_EQ(at(image, 10, 30), at(image, 10, 5)) << "flat, no gradient";
    int darkest = 255;
    for (int x = 40; x < 120; ++x)
        for (int y = 10; y < 30; ++y)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    // The accent 0xEE9932 has a grey value of about 130, so black text blended half-way into it
    // comes to about 65, just above this limit; unblended black would come close to 0.
    EXPECT_GT(darkest, 60) << "the caption is half-way to the background, not black";
}

TEST(PaintedStates, CheckedToolbarButtonOfDeleteIsTintedRed)
{
    // The text is empty and no image is given, so the pixel at (3, 3) shows the fill of the
    // checked button.
    const auto fill_of = [](int command) {
        const QImage image = painted(100, 28, [command](QPainter& p) {
            ui::draw_toolbar_button(p, {0, 0, 100, 28}, {.command = command, .text = "", .checked = true}, false,
                                    ui::get_font(0));
        });
        return at(image, 3, 3);
    };
    const QColor plain = fill_of(1);
    // 40613 is the command with the red marker in the colour rules above. Averaging with that
    // marker pulls red up and blue down compared with the untinted fill of command 1.
    const QColor flagged = fill_of(40613);
    EXPECT_EQ(plain, ui::qcolor_from_colorref(ui::contrast_step(ui::theme_color(11), 48)));
    EXPECT_GT(flagged.red(), plain.red());
    EXPECT_LT(flagged.blue(), plain.blue());
}

}  // namespace

namespace {

TEST(PaintHelpers, SurfaceIsScaledIntoPlaceAndClipped)
{
    pix::surface picture;
    ASSERT_TRUE(picture.allocate(2, 2, /*has_alpha=*/false));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // Surface pixels are four bytes in the order blue, green, red, alpha, so the 255 in
            // p[2] makes red.
            std::uint8_t* p = picture.row(y) + x * 4;
            p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;  // red
        }
    const QImage image = painted(40, 40, [&](QPainter& p) {
        p.fillRect(0, 0, 40, 40, Qt::black);
        // The 2 x 2 picture is stretched over all 40 x 40 pixels, but the clip lets through just
        // the square from 10 to 20. Without the clip (5, 5) would be red too.
        ui::draw_surface_clipped(p, picture, {0, 0, 40, 40}, {10, 10, 20, 20});
        // This square lies wholly outside the clip used above, so it would not appear if that clip
        // were still set.
        p.fillRect(30, 30, 5, 5, Qt::green);  // the painter's clip is back
    });
    EXPECT_EQ(at(image, 15, 15), QColor(255, 0, 0));
    EXPECT_EQ(at(image, 5, 5), QColor(0, 0, 0)) << "outside the clip";
    EXPECT_EQ(at(image, 32, 32), QColor(0, 255, 0));
}

TEST(PaintHelpers, EditWindowsAreKnownByClassOrName)
{
    QWidget plain;
    QLineEdit line;
    QWidget named;
    named.setObjectName(QStringLiteral("tsvr_spelledit"));
    EXPECT_FALSE(ui::is_edit_window(&plain));
    EXPECT_FALSE(ui::is_edit_window(nullptr));
    EXPECT_TRUE(ui::is_edit_window(&line));
    EXPECT_TRUE(ui::is_edit_window(&named)) << "names compare without case";

    {
        // The lock turns updates off for its own lifetime; the inner braces end it before the last
        // check.
        ui::lock_window_update lock(&plain);
        EXPECT_FALSE(plain.updatesEnabled());
    }
    EXPECT_TRUE(plain.updatesEnabled());
}

}  // namespace
