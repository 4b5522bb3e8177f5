// ui/control_factories.h: the controls that command dialogs, the settings
// page and the photo editor's panels share, each made with make_shared and
// carrying the texts these dialogs have in common ("&OK", "Destination
// folder:", "Login Email", "Password", "open destination folder
// afterwards", the tag field and its help, the "Color" heading and the
// "Darks" and "Lights" sliders). Bound values are owned by the caller and
// must outlive the dialog. A factory whose control cannot be made throws
// and adds nothing anywhere. User-interface thread only.
#pragma once

#include "catalogue/item_set.h"
#include "ui/control_base.h"

#include <memory>
#include <string>
#include <vector>

namespace te {
class spell_checker;
}

namespace ui {

class Check;
class Edit;
class folder_auto_complete;
class folder_picker;
class folder_places_i;
class Help;
class Images;
class Label;
class log_slider;
class MultiLineEdit;
class NumEdit;
class OkCancel;
class Password;
class task_toolbar;
class Title;
class bullet;

// The help under a tag field.
inline constexpr char tag_help_text[] =
    "Separate each tag with a space : Australia holiday camping. Join 2 words together in one tag using quotes: "
    "\"national park\".";

std::shared_ptr<OkCancel> make_ok_cancel(control_host& host);
// Previews of the items' pictures, or `text` alone when they have none.
std::shared_ptr<Images> make_images(control_host& host, const te::item_set& items, std::string text);
std::shared_ptr<Label> make_label(control_host& host, std::string text);
std::shared_ptr<Label> make_destination_label(control_host& host);
std::shared_ptr<Title> make_title(control_host& host, int icon, std::string text);
std::shared_ptr<Edit> make_login_email(control_host& host, std::string& value);
std::shared_ptr<Edit> make_edit(control_host& host, std::string label, std::string& value);
std::shared_ptr<Edit> make_edit(control_host& host, std::string& value);
std::shared_ptr<Password> make_password(control_host& host, std::string& value);
std::shared_ptr<NumEdit> make_num_edit(control_host& host, int& value);
std::shared_ptr<folder_picker> make_folder_picker(control_host& host, std::string& folder);
std::shared_ptr<Check> make_open_afterwards(control_host& host, bool& value);
std::shared_ptr<Check> make_check(control_host& host, const std::string& text, bool& value, bool radio,
                                  bool side_by_side);
std::shared_ptr<bullet> make_bullet(control_host& host, std::string text);
// The suggestions of a destination entry over `places`, with the recent
// destinations `recent` (oldest first).
std::shared_ptr<folder_auto_complete> make_folder_auto_complete(folder_places_i& places,
                                                                std::vector<std::string> recent);
// A tag field 80 high, checked with `spelling`, in which Enter reaches the
// dialog, and its help.
std::shared_ptr<MultiLineEdit> make_tag_field(control_host& host, te::spell_checker& spelling, std::string& tags);
std::shared_ptr<Help> make_tag_help(control_host& host);
// The photo editor's colour sliders: their heading and two of them.
std::shared_ptr<Title> make_color_title(control_host& host, int icon);
std::shared_ptr<log_slider> make_darks_slider(control_host& host, double& value, int minimum, int maximum);
std::shared_ptr<log_slider> make_lights_slider(control_host& host, double& value, int minimum, int maximum);
// The button under the colour sliders: icon 83, command 2053.
std::shared_ptr<task_toolbar> make_color_toolbar(control_host& host);

}  // namespace ui
