// tests/render/balloon_test.cpp: balloon placement and fading, and the
// animated logo's palette, frames and mood, and when the desktop lets
// programs animate.
#include "platform/desktop_motion.h"
#include "render/balloon_layout.h"
#include "render/bubble_window.h"
#include "render/canvas.h"
#include "render/logo_plasma.h"
#include "render/logo_window.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include <gio/gio.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks balloon geometry and fading, the logo's palette, plasma and mood, and the rule for when
// programs may animate. The plain functions get literal input and exact expected numbers. The
// widgets are driven by hand: grab() forces a paint, tick() advances the logo by one step, and the
// tests change the shared job and animation atomics between ticks to steer it. The desktop rule is
// tested first with explicit arguments and then through the environment and GSettings, which have
// to be set up before the platform functions read them.
const pix::recti monitor{0, 0, 1920, 1080};

TEST(BalloonPlacement, AboveTheAnchorWithThePointerBelow)
{
    // A 100 x 40 content gives a 152 x 84 window, 52 wider and 44 taller. The offset of -1 centres
    // it on the anchor, (500 + 540) / 2 = 520, and the tip reaches 5 pixels into the anchor, to
    // 505.
    const auto p = render::place_balloon({100, 40}, -1, false, {500, 500, 540, 530}, monitor);
    EXPECT_EQ(p.window, (pix::recti{520 - 76, 500 - 84, 520 + 76, 500}));
    EXPECT_EQ(p.tip_y, 505);
    EXPECT_EQ(p.tip_x, 520);
}

TEST(BalloonPlacement, AtTheTopOfTheScreenItOpensBelow)
{
    // An 84-pixel window can't fit above an anchor at 0, so it starts at the anchor's bottom, 30,
    // and the tip again reaches 5 pixels in, to 25.
    const auto p = render::place_balloon({100, 40}, -1, false, {500, 0, 540, 30}, monitor);
    EXPECT_EQ(p.window.top, 30);
    EXPECT_EQ(p.tip_y, 25);
    EXPECT_LE(p.tip_y, p.window.top) << "the pointer sits on the top edge";
}

TEST(BalloonPlacement, SideFlagNearTheLeftEdgeOpensToTheRight)
{
    const auto left = render::place_balloon({100, 40}, -1, true, {500, 500, 540, 530}, monitor);
    EXPECT_EQ(left.window.right, 500);
    EXPECT_EQ(left.tip_x, 505);
    // Only 20 pixels are free to the left of this anchor, so the balloon flips: its left edge
    // meets the anchor's right one at 60.
    const auto right = render::place_balloon({100, 40}, -1, true, {20, 500, 60, 530}, monitor);
    EXPECT_EQ(right.window.left, 60);
    EXPECT_EQ(right.tip_x, 55);
    EXPECT_LE(right.tip_x, right.window.left) << "the pointer sits on the left edge";
}

TEST(BalloonPlacement, WiderThanTheScreenAlignsWithTheRightEdgePlus16)
{
    // The window is 2000 + 52 = 2052 wide on a 1920 screen; with its right edge held at 1936, the
    // left one falls at -116.
    const auto p = render::place_balloon({2000, 40}, -1, false, {900, 500, 940, 530}, monitor);
    EXPECT_EQ(p.window.right, 1920 + 16);
    EXPECT_EQ(p.window.width(), 2052);
    EXPECT_LT(p.window.left, 0);
}

TEST(BalloonPlacement, OffsetCentresOnAPointOfTheAnchor)
{
    // An offset of 0 or more counts from the anchor's left edge: 500 + 10 = 510, not the middle at
    // 520.
    const auto p = render::place_balloon({100, 40}, 10, false, {500, 500, 540, 530}, monitor);
    EXPECT_EQ(p.window.left, 510 - 76);
}

TEST(BalloonFade, StepsEaseInWithoutOvershoot)
{
    render::balloon_fade fade(render::fade_divisor(0));
    fade.aim(255, /*animate=*/true);
    std::vector<int> seen;
    // The step that lands on the target must still return true, or 255 would never be recorded;
    // the one after it returns false and ends the loop.
    while (fade.step())
        seen.push_back(fade.current());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 255);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // 255 x 113 / 349 is 82.56, which rounds to 83.
    EXPECT_EQ(seen.front(), 83) << "about 30 % of the way first (255 x 113 / 349)";
    EXPECT_GE(seen.size(), 10u);
    EXPECT_LE(seen.size(), 25u);
}

TEST(BalloonFade, RetargetingMidFadeContinuesFromTheCurrentOpacity)
{
    render::balloon_fade fade(360);
    fade.aim(255, true);
    fade.step();
    fade.step();
    // The partway opacity is where the reversed fade must start: one step toward 0 has to land
    // strictly between 0 and this value.
    const int shown = fade.current();
    fade.aim(0, true);
    fade.step();
    EXPECT_LT(fade.current(), shown);
    EXPECT_GT(fade.current(), 0) << "no jump";
    // No step follows this call, so the check below shows that aim() by itself leaves the current
    // opacity alone.
    fade.aim(255, true);
    EXPECT_EQ(fade.target(), 255);
    EXPECT_GT(fade.current(), 0) << "no flash back to 0";
}

TEST(BalloonFade, AnimationsOffJumpAtOnce)
{
    render::balloon_fade fade(360);
    // Without animation aim() moves the current value itself, which leaves step() nothing to do.
    fade.aim(255, /*animate=*/false);
    EXPECT_EQ(fade.current(), 255);
    EXPECT_FALSE(fade.step());
    fade.aim(0, false);
    EXPECT_EQ(fade.current(), 0);
}

TEST(BalloonFade, DivisorsSpanTheirRange)
{
    EXPECT_EQ(render::fade_divisor(0), 349);
    EXPECT_EQ(render::fade_divisor(32767), 382);
}

TEST(BubbleWindow, ShowsFullyAndHidesAtOnceWithAnimationsOff)
{
    const std::atomic<bool> animate{false};
    render::bubble_window bubble(360, [] { return monitor; }, animate);
    bool drawn = false;
    // No event loop runs between this call and the checks, so with animations off the drawing and
    // the full opacity must be complete when show_tip returns.
    bubble.show_tip({120, 30}, [&](QPainter&) { drawn = true; }, -1, false, {600, 600, 640, 630});
    EXPECT_TRUE(drawn);
    EXPECT_EQ(bubble.fade().current(), 255);
    // 120 + 52 by 30 + 44. Column 86 is therefore the middle, and row 72 is the last but one,
    // where only the pointer should be.
    EXPECT_EQ(bubble.picture().size(), QSize(172, 74));
    // The body colour at the middle, the pointer below it.
    EXPECT_EQ(QColor(bubble.picture().pixel(86, 37)), QColor(0x33, 0x33, 0x33));
    EXPECT_GT(qAlpha(bubble.picture().pixel(86, 72)), 200) << "pointer reaches the bottom edge";
    EXPECT_LT(qAlpha(bubble.picture().pixel(30, 72)), 100) << "no body beside the pointer";
    EXPECT_TRUE(bubble.mask().contains(QPoint(86, 37))) << "the window is shaped to the balloon";
    EXPECT_TRUE(bubble.mask().contains(QPoint(86, 71)));
    EXPECT_FALSE(bubble.mask().contains(QPoint(1, 1))) << "the clear corners are cut away";
    EXPECT_FALSE(bubble.mask().contains(QPoint(30, 72)));
    bubble.hide_tip();
    EXPECT_EQ(bubble.fade().current(), 0);
    EXPECT_FALSE(bubble.isVisible());
}

TEST(LogoPalette, MixesFromColourToCalm)
{
    const auto& table = render::logo_cosine_table();
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[64], 1);
    EXPECT_EQ(table[128], 255) << "two periods";
    // The lowest entry is 1, so the table never reaches 0.
    EXPECT_EQ(*std::min_element(table.begin(), table.end()), 1);

    const auto colourful = render::logo_palette(0);
    // Level 0: red follows v = T[64] = 1, green u = T[32] = 128, blue t = T[0] = 255.
    EXPECT_EQ(colourful[0], (render::logo_colour{1, 128, 255}));

    const auto calm = render::logo_palette(render::logo_calm_level);
    // Steps of 17 take 16 samples, including both ends, 0 and 255.
    for (int j = 0; j < 256; j += 17) {
        SCOPED_TRACE(j);
        EXPECT_LE(calm[j].red, calm[j].green);
        EXPECT_LE(calm[j].green, calm[j].blue) << "scaled toward blue";
    }
    // d = 255 + 128 + 1 = 384: red = 384 x 1280 / 4320, rounded.
    EXPECT_EQ(calm[0].red, 114);
}

// Each plasma moves on its own: a second logo starts at the first frame
// whatever the first one drew, and a frame differs from the one before.
TEST(LogoPlasma, EachLogoMovesItsOwnPhases)
{
    constexpr int stride = 24, rows = 6;
    const auto frame_of = [](render::plasma_phases& phases) {
        // Each frame gets a fresh zeroed buffer, so frames can differ only through the phases and
        // not through leftover pixels.
        std::vector<std::uint8_t> bits(stride * rows);
        phases.render(bits.data(), stride, rows);
        return bits;
    };
    render::plasma_phases first;
    const std::vector<std::uint8_t> start = frame_of(first);
    std::vector<std::uint8_t> later;
    for (int frame = 0; frame < 5; ++frame)
        later = frame_of(first);
    EXPECT_NE(later, start) << "the plasma moves";
    render::plasma_phases second;
    EXPECT_EQ(frame_of(second), start) << "a new logo does not continue another's phases";
}

TEST(LogoLevel, TurnsColourfulWithin40TicksAndBack)
{
    int level = render::logo_calm_level;
    int ticks = 0;
    // Runs until the level maps to itself, counting only the ticks that changed it. A level that
    // never settled would hang here.
    for (int next; (next = render::next_logo_level(level, /*busy=*/true, /*animate=*/true)) != level; level = next)
        ++ticks;
    EXPECT_EQ(level, 0);
    EXPECT_EQ(ticks, 40);
    EXPECT_EQ(render::next_logo_level(level, true, true), 0) << "stays colourful";
    EXPECT_EQ(render::next_logo_level(level, false, true), 1);
    EXPECT_EQ(render::next_logo_level(1, false, /*animate=*/false), render::logo_calm_level)
        << "without animation the mood jumps to its end";
    EXPECT_EQ(render::next_logo_level(render::logo_calm_level, false, false), render::logo_calm_level);
}

TEST(LogoWindow, KeepsTheSizeOfItsFirstPaintAndFollowsTheJobs)
{
    std::atomic<std::int32_t> jobs{0};
    std::atomic<bool> animate{true};
    render::logo_window logo(jobs, animate);
    logo.resize(40, 30);
    // The frame is created by the first paint, which grab() forces without waiting for the event
    // loop.
    logo.show();
    (void)logo.grab();
    ASSERT_FALSE(logo.frame().isNull());
    EXPECT_EQ(logo.frame().size(), QSize(40, 30));
    logo.resize(80, 60);
    (void)logo.grab();
    EXPECT_EQ(logo.frame().size(), QSize(40, 30));

    // A deep copy, so that later writes into the logo's pixels can't change it too.
    const QImage before = logo.frame().copy();
    logo.tick();
    EXPECT_NE(logo.frame(), before) << "the plasma moves";
    // One idle tick gives 1, so the logo started at 0, fully colourful.
    EXPECT_EQ(logo.level(), 1) << "idle turns calm";
    jobs = 1;
    logo.tick();
    EXPECT_EQ(logo.level(), 0) << "a running job turns it colourful";

    animate = false;
    jobs = 0;
    const QImage still = logo.frame().copy();
    logo.tick();
    EXPECT_EQ(logo.level(), render::logo_calm_level) << "animations off: calm at once";
    // Pixel bytes are compared, not whole images: the level has just jumped from 0 to calm, which
    // changes the colours, while the plasma's own values must stay the same.
    EXPECT_TRUE(std::equal(logo.frame().bits(), logo.frame().bits() + still.sizeInBytes(), still.bits()))
        << "the plasma stands still";
}

// The plasma moves on every tick while the logo can be seen, calm or busy;
// it stops while the logo or its window is hidden or minimised and starts
// again when they show.
TEST(LogoWindow, KeepsMovingWhileSeenCalmOrBusyAndStopsWhileHiddenOrMinimised)
{
    std::atomic<std::int32_t> jobs{1};
    const std::atomic<bool> animate{true};
    // Declared after the atomics and so destroyed before them, together with the logo that it owns
    // as parent and that refers to both.
    QWidget top;
    top.resize(100, 80);
    auto* logo = new render::logo_window(jobs, animate, &top);
    EXPECT_FALSE(logo->ticking()) << "nothing to draw before the first paint";
    logo->setGeometry(10, 10, 40, 30);
    top.show();
    (void)logo->grab();
    EXPECT_TRUE(logo->ticking()) << "the first paint starts it";
    logo->tick();
    EXPECT_TRUE(logo->ticking()) << "a running job keeps it moving";
    jobs = 0;
    // More ticks than the climb to calm needs; the assertion after the loop guards that
    // assumption.
    for (int i = 0; i < 100; ++i)
        logo->tick();
    ASSERT_EQ(logo->level(), render::logo_calm_level);
    for (int i = 0; i < 3; ++i) {
        const QImage before = logo->frame().copy();
        logo->tick();
        EXPECT_TRUE(logo->ticking()) << "calm and idle, it still ticks";
        EXPECT_NE(logo->frame(), before) << "the calm plasma moves on each tick";
    }

    top.setWindowState(Qt::WindowMinimized);
    // The tick after minimising is where the logo may notice that it can't be seen and stop.
    // Restoring must start it again with no tick or paint in between.
    logo->tick();
    EXPECT_FALSE(logo->ticking()) << "a minimised window's logo does not tick";
    top.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(logo->ticking()) << "restored, it moves again";

    logo->hide();
    logo->tick();
    EXPECT_FALSE(logo->ticking()) << "a hidden logo does not tick";
    logo->show();
    EXPECT_TRUE(logo->ticking()) << "shown again, it moves again";
    // Hiding the window hides its children too, although the logo itself was never told to hide.
    top.hide();
    logo->tick();
    EXPECT_FALSE(logo->ticking()) << "nor does the logo of a hidden window";
    top.show();
    EXPECT_TRUE(logo->ticking());
}

// Where the desktop asks for reduced motion the calm logo stands still and
// no timer runs until work or the pointer wakes it.
TEST(LogoWindow, WithoutAnimationsTheCalmLogoStandsStillAndStopsTicking)
{
    std::atomic<std::int32_t> jobs{0};
    const std::atomic<bool> animate{false};
    render::logo_window logo(jobs, animate);
    logo.resize(40, 30);
    logo.show();
    (void)logo.grab();
    logo.tick();
    EXPECT_EQ(logo.level(), render::logo_calm_level);
    const QImage still = logo.frame().copy();
    // The first tick reached the calm level; this one finds nothing left to change, so the timer
    // must be stopped.
    logo.tick();
    EXPECT_FALSE(logo.ticking()) << "calm and still: no more wake-ups";
    EXPECT_EQ(logo.frame(), still);
    jobs = 1;
    // A changed atomic notifies nobody, so once the timer has stopped the logo has to be woken
    // explicitly.
    logo.wake();
    logo.tick();
    EXPECT_EQ(logo.level(), 0) << "work turns it colourful at once";
    EXPECT_TRUE(std::equal(logo.frame().bits(), logo.frame().bits() + still.sizeInBytes(), still.bits()))
        << "the plasma stands still";
}

// One session and the answer expected for it. The name becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
struct motion_case {
    const char* name;
    const char* desktop;
    const char* theme;
    bool general_effects;
    bool allowed;
    std::optional<bool> gnome_animations = std::nullopt;  // none: the desktop has no such switch
};

class DesktopMotion : public testing::TestWithParam<motion_case> {};

TEST_P(DesktopMotion, GnomesSwitchOrAThemeThatReportsEffectsCanTurnAnimationOff)
{
    const motion_case& c = GetParam();
    EXPECT_EQ(platform::animation_allowed(c.desktop, c.theme, c.general_effects, c.gnome_animations), c.allowed);
}

// Effects reported as off count only where the desktop list holds "KDE" as a whole entry or the
// theme is "kde": "ubuntu:KDE" matches, "KDEish" doesn't. A GNOME switch that is off refuses
// animation in every row that has it, while one that is on can't overrule KDE's effects being off.
const motion_case motion_cases[] = {
    {"KdeEffectsOff", "KDE", "", false, false},
    {"KdeEffectsOn", "KDE", "", true, true},
    {"KdeThemeElsewhere", "GNOME", "kde", false, false},
    {"KdeInAList", "ubuntu:KDE", "", false, false},
    {"GnomeThemeReportsNothing", "ubuntu:GNOME", "", false, true},
    {"NoDesktop", "", "", false, true},
    {"NameMustMatchWhole", "KDEish", "", false, true},
    {"GnomeSwitchOff", "ubuntu:GNOME", "", false, false, false},
    {"GnomeSwitchOn", "ubuntu:GNOME", "", false, true, true},
    {"GnomeSwitchOffUnderKdeEffects", "KDE", "", true, false, false},
    {"KdeEffectsOffOverGnomeSwitchOn", "KDE", "", false, false, true},
};

// GNOME's "Reduce animation" switch is read from its settings (the memory
// backend stands in for the desktop's): off, the desktop asks for no
// animation; under KDE the switch is left to KDE's own, which Qt reports.
TEST(DesktopMotionSettings, GnomesSwitchIsReadWhereTheDesktopHasIt)
{
    test_support::scoped_env env;
    // GLib chooses its default settings backend once per process, so this must be set before
    // anything uses GSettings; an earlier use makes the test skip below.
    env.set("GSETTINGS_BACKEND", "memory");
    env.set("QT_QPA_PLATFORMTHEME", "");
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // Looked up first because creating settings for a schema that isn't installed aborts the
    // process. The lookup returns a reference to release; the default source belongs to GLib.
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, platform::gnome_interface_schema, TRUE) : nullptr;
    if (schema == nullptr)
        GTEST_SKIP() << "GNOME's interface settings are not installed";
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    g_settings_schema_unref(schema);
    GSettingsBackend* backend = nullptr;
    // g_object_get hands out a new reference to the backend, released once its type name has been
    // read.
    g_object_get(settings, "backend", &backend, nullptr);
    const bool in_memory = backend != nullptr && std::string(G_OBJECT_TYPE_NAME(backend)) == "GMemorySettingsBackend";
    if (backend != nullptr)
        g_object_unref(backend);
    // Without this check the test would write to the user's real desktop settings.
    if (!in_memory) {
        g_object_unref(settings);
        GTEST_SKIP() << "the settings backend was chosen before the test (not the memory one)";
    }
    for (const bool on : {false, true}) {
        ASSERT_TRUE(g_settings_set_boolean(settings, "enable-animations", on));
        EXPECT_EQ(platform::gnome_animations(), on);
        env.set("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        EXPECT_EQ(platform::desktop_allows_animation(), on) << "GNOME";
        env.set("XDG_CURRENT_DESKTOP", "");
        EXPECT_EQ(platform::desktop_allows_animation(), on) << "no desktop named";
    }
    // The switch is off while KDE is named. Where Qt reports effects on, the answer matches only
    // if the switch isn't passed to the rule, which would refuse as in
    // GnomeSwitchOffUnderKdeEffects.
    ASSERT_TRUE(g_settings_set_boolean(settings, "enable-animations", false));
    env.set("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_EQ(platform::desktop_allows_animation(),
              QApplication::isEffectEnabled(Qt::UI_General)) << "KDE's own switch answers there";
    // A schema that isn't installed must give no value instead of ending the process.
    EXPECT_EQ(platform::gnome_animations("org.example.missing"), std::nullopt);
    // The memory backend lasts as long as the process, so the key is put back to its default for
    // whatever runs next.
    g_settings_reset(settings, "enable-animations");
    g_object_unref(settings);
}

INSTANTIATE_TEST_SUITE_P(Sessions, DesktopMotion, testing::ValuesIn(motion_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
