// tests/render/dialog_style_test.cpp: the colours that dialog-style windows
// (and the dialog host) hand to their child widgets.
#include "render/colors.h"
#include "render/dialog_style_base.h"
#include "ui/control_host.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

namespace {

// Palettes hold QColor and the theme gives colorref values, so expected colours are converted here
// before EXPECT_EQ compares the two.
QColor colour(ui::colorref c)
{
    return ui::qcolor_from_colorref(c);
}

TEST(DialogStyle, EditsOnTheWindowColourDarkerWhenDisabledOthersOnTheBackground)
{
    QWidget window;
    ui::dialog_style_base style(0x3D3D3D);
    // The style is applied before the edit and the label exist, so the checks below cover children
    // added to an already styled window.
    style.apply_dialog_style(window);
    auto* edit = new QLineEdit(&window);
    auto* label = new QLabel(&window);
    EXPECT_TRUE(window.autoFillBackground()) << "the background is erased with its colour";
    EXPECT_EQ(label->palette().color(QPalette::Window), colour(0x3D3D3D));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), colour(ui::theme_color(8)));
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base), colour(ui::theme_color(12)));
    // The disabled base derives from the same theme colour 12 as the active one, shifted by -66,
    // so a theme change moves both expectations together.
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base),
              colour(ui::add_to_channels(ui::theme_color(12), -66)));
    EXPECT_EQ(edit->palette().color(QPalette::Text), colour(ui::theme_color(8)));
}

TEST(DialogStyle, TheHostGivesItsOwnBackgroundToItsChildren)
{
    ui::control_host host;
    auto* label = new QLabel(&host);
    EXPECT_EQ(label->palette().color(QPalette::Window), colour(ui::theme_color(11)));
    host.set_background(0x123456);
    // The label was created before set_background, so the new colour has to reach children that
    // already exist.
    EXPECT_EQ(label->palette().color(QPalette::Window), colour(0x123456));
    EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::Base),
              colour(ui::add_to_channels(ui::theme_color(12), -66)));
}

}  // namespace
