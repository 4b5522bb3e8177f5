// ui/control_factories.cpp: the shared controls of command dialogs.
#include "ui/control_factories.h"

#include "render/icon_numbers.h"
#include "ui/choices.h"
#include "ui/composite_inputs.h"
#include "ui/dialog_buttons.h"
#include "ui/display_controls.h"
#include "ui/folder_auto_complete.h"
#include "ui/help.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/sliders.h"
#include "ui/task_toolbar.h"
#include "ui/text_entries.h"
#include "ui/title.h"

namespace ui {

namespace {

// Lies outside 1 to 3, the ids that control_host::command turns into closing the dialog.
constexpr int tag_field_height = 80;
// Lies outside 1 to 3, the ids that control_host::command turns into closing the dialog, so as a
// host command it needs a handler registered under this number.
constexpr int color_reset_command = 2053;

}  // namespace

// Like the factories below, this builds the control and returns it. The host binds, measures and
// draws just the controls in the list given to set_controls, so the caller has to put the result
// there.
std::shared_ptr<OkCancel> make_ok_cancel(control_host& host)
{
    return std::make_shared<OkCancel>(host, "&OK");
}

std::shared_ptr<Images> make_images(control_host& host, const te::item_set& items, std::string text)
{
    return std::make_shared<Images>(host, items.thumbnails(), std::move(text));
}

std::shared_ptr<Label> make_label(control_host& host, std::string text)
{
    return std::make_shared<Label>(host, std::move(text), 0);
}

std::shared_ptr<Label> make_destination_label(control_host& host)
{
    return make_label(host, "Destination folder:");
}

std::shared_ptr<Title> make_title(control_host& host, int icon, std::string text)
{
    return std::make_shared<Title>(host, icon, std::move(text));
}

std::shared_ptr<Edit> make_login_email(control_host& host, std::string& value)
{
    return make_edit(host, "Login Email", value);
}

// `label` is taken by value and moved on, while `value` stays a reference through make_shared's
// forwarding, so the control is constructed on the caller's own string and not on a copy made
// here.
std::shared_ptr<Edit> make_edit(control_host& host, std::string label, std::string& value)
{
    return std::make_shared<Edit>(host, std::move(label), value);
}

// Uses Edit's constructor without a label, unlike make_num_edit, which passes an empty one.
std::shared_ptr<Edit> make_edit(control_host& host, std::string& value)
{
    return std::make_shared<Edit>(host, value);
}

std::shared_ptr<Password> make_password(control_host& host, std::string& value)
{
    return std::make_shared<Password>(host, "Password", value);
}

std::shared_ptr<NumEdit> make_num_edit(control_host& host, int& value)
{
    return std::make_shared<NumEdit>(host, "", value);
}

std::shared_ptr<folder_picker> make_folder_picker(control_host& host, std::string& folder)
{
    return std::make_shared<folder_picker>(host, folder);
}

// Calls Check with three arguments instead of going through make_check, which leaves the radio and
// side-by-side settings to Check itself.
std::shared_ptr<Check> make_open_afterwards(control_host& host, bool& value)
{
    return std::make_shared<Check>(host, "open destination folder afterwards", value);
}

std::shared_ptr<Check> make_check(control_host& host, const std::string& text, bool& value, bool radio,
                                  bool side_by_side)
{
    return std::make_shared<Check>(host, text, value, radio, side_by_side);
}

std::shared_ptr<bullet> make_bullet(control_host& host, std::string text)
{
    return std::make_shared<bullet>(host, std::move(text));
}

// The only factory here that takes no host. `places` is passed on by reference, so keep it alive
// for as long as the control may use it.
std::shared_ptr<folder_auto_complete> make_folder_auto_complete(folder_places_i& places,
                                                                std::vector<std::string> recent)
{
    return std::make_shared<folder_auto_complete>(places, std::move(recent));
}

std::shared_ptr<MultiLineEdit> make_tag_field(control_host& host, te::spell_checker& spelling, std::string& tags)
{
    return std::make_shared<MultiLineEdit>(host, spelling, tags, tag_field_height, /*want_return=*/false);
}

std::shared_ptr<Help> make_tag_help(control_host& host)
{
    // The text is an inline constexpr array with static storage, so it stays valid however long
    // the control lives.
    return std::make_shared<Help>(host, tag_help_text);
}

std::shared_ptr<Title> make_color_title(control_host& host, int icon)
{
    return make_title(host, icon, "Color");
}

std::shared_ptr<log_slider> make_darks_slider(control_host& host, double& value, int minimum, int maximum)
{
    return std::make_shared<log_slider>(host, "Darks", value, minimum, maximum);
}

std::shared_ptr<log_slider> make_lights_slider(control_host& host, double& value, int minimum, int maximum)
{
    return std::make_shared<log_slider>(host, "Lights", value, minimum, maximum);
}

std::shared_ptr<task_toolbar> make_color_toolbar(control_host& host)
{
    // The vector type is spelled out because make_shared cannot deduce a type from a bare braced
    // list.
    return std::make_shared<task_toolbar>(host,
                                          std::vector<toolbar_entry>{{.image = te::icon::reset, .command = color_reset_command}});
}

}  // namespace ui
