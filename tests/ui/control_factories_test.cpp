// tests/ui/control_factories_test.cpp: the shared controls of command
// dialogs carry their fixed texts and settings.
#include "ui/choices.h"
#include "ui/control_factories.h"
#include "ui/control_host.h"
#include "ui/dialog_buttons.h"
#include "ui/help.h"
#include "ui/host_button.h"
#include "ui/label.h"
#include "ui/sliders.h"
#include "ui/spell_check.h"
#include "ui/task_toolbar.h"
#include "ui/text_entries.h"
#include "ui/title.h"
#include "ui/toolbar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>

namespace {

// Calls the factory functions for shared dialog controls and checks the captions, icons, ranges
// and command numbers they set. Controls are built on a local control_host and bound to local
// variables; none is laid out or shown, so only their fixed settings matter.
TEST(ControlFactories, FixedTexts)
{
    ui::control_host host;
    std::string email, password, tags;
    bool open = false;
    // The cast is unchecked, so it holds only while make_ok_cancel builds its OK button as a
    // ui::host_button.
    EXPECT_EQ(static_cast<ui::host_button*>(ui::make_ok_cancel(host)->ok_button())->caption(), "&OK");
    EXPECT_EQ(ui::make_destination_label(host)->text(), "Destination folder:");
    EXPECT_EQ(ui::make_login_email(host, email)->label(), "Login Email");
    const auto secret = ui::make_password(host, password);
    EXPECT_EQ(secret->label(), "Password");
    EXPECT_EQ(secret->window()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ui::make_open_afterwards(host, open)->window()->text(), "open destination folder afterwards");
    EXPECT_EQ(ui::make_color_title(host, 10)->text(), "Color");
    EXPECT_EQ(ui::make_color_title(host, 10)->icon(), 10);

    const std::string help = ui::make_tag_help(host)->text();
    // The long text is pinned by its length, its beginning and its last 16 characters, so a change
    // of wording there has to be made here too.
    EXPECT_EQ(help.size(), 123U);
    EXPECT_EQ(help.rfind("Separate each tag with a space : ", 0), 0U);
    EXPECT_EQ(help.substr(help.size() - 16), "\"national park\".");
    te::spell_checker spelling;
    EXPECT_EQ(ui::make_tag_field(host, spelling, tags)->measure(ui::measure_context{}, 300).cy, 80);
}

TEST(ControlFactories, ColourSlidersAndTheirButton)
{
    ui::control_host host;
    double darks = 0, lights = 0;
    // The limits passed in come back as the slider's own range.
    const auto dark = ui::make_darks_slider(host, darks, -1, 1);
    EXPECT_EQ(dark->label(), "Darks");
    EXPECT_EQ(dark->minimum(), -1.0);
    EXPECT_EQ(dark->maximum(), 1.0);
    EXPECT_EQ(ui::make_lights_slider(host, lights, -1, 1)->label(), "Lights");
    const auto toolbar = ui::make_color_toolbar(host);
    ASSERT_EQ(toolbar->window()->button_count(), 1);
    // The button is looked up by its command number; the ASSERT stops the test before a null entry
    // is read.
    const ui::toolbar_entry* reset = toolbar->window()->find(2053);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->image, 83);
    EXPECT_TRUE(reset->enabled);
    EXPECT_TRUE(reset->text.empty());
}

TEST(ControlFactories, EditsAndNumbersWithoutLabels)
{
    ui::control_host host;
    std::string text;
    int count = 0;
    EXPECT_TRUE(ui::make_edit(host, text)->label().empty());
    // The overload with a caption takes it before the bound string.
    EXPECT_EQ(ui::make_edit(host, "Name", text)->label(), "Name");
    EXPECT_TRUE(ui::make_num_edit(host, count)->label().empty());
}

}  // namespace
