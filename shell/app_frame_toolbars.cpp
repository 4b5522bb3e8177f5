// shell/app_frame_toolbars.cpp: the main window's four toolbars and its
// search box: made, their states, images and texts refreshed.
#include "shell/app_frame.h"

#include "render/command_ids.h"
#include "render/render_window.h"
#include "render/resource_cache.h"
#include "shell/search_edit.h"
#include "ui/toolbar.h"
#include "views/navigation_panel.h"

#include <utility>

namespace te {

namespace {

// The smallest button of a frame toolbar: none for the large icons, else
// 20 pixels wide and as tall as the text.
pix::sizei smallest_button(frame_toolbar which)
{
    return large_icons(which) ? pix::sizei{0, 0} : pix::sizei{20, ui::get_font_height(0)};
}

}  // namespace

void app_frame::create_toolbars()
{
    // Remembered so that fonts_changed can tell, by the old size, which font kind a child was
    // given.
    m_font_size = ui::font_size();
    for (const frame_toolbar which : {frame_toolbar::browse, frame_toolbar::folder, frame_toolbar::media,
                                      frame_toolbar::view}) {
        auto* bar = new ui::toolbar(this, large_icons(which), smallest_button(which));
        std::vector<ui::toolbar_entry> entries;
        for (const frame_button& button : frame_buttons(which)) {
            ui::toolbar_entry entry;
            entry.image = button.image;
            entry.command = button.command;
            entry.text = button.text;
            // Command 0 marks a separator; refresh_toolbars skips such entries by the same value.
            entry.separator = button.command == 0;
            entry.drop_down = button.drop_down;
            entries.push_back(std::move(entry));
        }
        bar->add_buttons(entries);
        // The balloon goes first, since the command may change what it explains. The button states
        // are refreshed afterwards, because a command can change what is enabled or checked.
        bar->set_command_handler([this](int id) {
            m_balloon.hide();
            m_delegate.run_command(id);
            m_delegate.update_toolbar();
        });
        bar->set_drop_down_handler([this](int id, const QRect& button) {
            m_balloon.hide();
            m_delegate.show_options_menu(id, button, this);
            m_delegate.update_toolbar();
            if (id == command_id::main_menu || id == command_id::test_menu)
                update_layout();
        });
        // The enumerator's value is the index, so m_toolbars needs a slot for each frame_toolbar
        // value.
        m_toolbars[static_cast<std::size_t>(which)] = bar;
    }
    // Hidden until the texts are refreshed and the offer applies.
    toolbar(frame_toolbar::browse).set_hidden(command_id::upgrade, true);
    toolbar(frame_toolbar::browse).set_hidden(command_id::test_menu, true);
}

// The order matters: fonts first, then the button sizes derived from the text height, then the
// navigation panel, and last the frame's layout, which measures the toolbars in their new size.
void app_frame::fonts_changed()
{
    // Fonts set on a window stay as they were set (a parent's new font
    // does not reach them), so each window of the frame that was given a
    // font kind is given that kind anew.
    const int before = std::exchange(m_font_size, ui::font_size());
    // A child's font is matched against the kinds as they were at the old size; a negative kind
    // means the font is none of them and stays as it is. With an unchanged size this loop is
    // skipped, but the steps below still run.
    if (before != m_font_size)
        for (QWidget* child : findChildren<QWidget*>())
            if (const int kind = ui::font_kind_of(child->font(), before); kind >= 0)
                child->setFont(ui::get_font(kind));
    for (const frame_toolbar which : {frame_toolbar::browse, frame_toolbar::folder, frame_toolbar::media,
                                      frame_toolbar::view})
        toolbar(which).set_button_size(smallest_button(which));
    if (m_navigation)
        m_navigation->layout();
    update_layout();
    update();
}

// Without suggestions no box is made and m_search stays null, which is why the layout and the
// title functions test it.
void app_frame::make_search_box()
{
    auto suggestions = m_delegate.search_suggestions();
    if (!suggestions)
        return;
    search_box_hooks box_hooks;
    box_hooks.focus_view = [this] { m_render->setFocus(Qt::OtherFocusReason); };
    box_hooks.current_text = [this] { return m_delegate.address().value_or(std::string()); };
    m_search = new search_edit(*this, std::move(suggestions), std::move(box_hooks));
    // Hidden until update_layout gives it a rectangle and decides whether it is shown.
    m_search->hide();
}

// Works in two passes: the callbacks set the state of each command, then the lists in `refresh`
// are applied over them. Needs all four toolbars made.
void app_frame::refresh_toolbars(const toolbar_refresh& refresh, const std::function<bool(int)>& enabled,
                                 const std::function<bool(int)>& checked)
{
    const bool dark = m_delegate.full_screen() && m_delegate.view_mode() == te::view_mode::media;
    for (ui::toolbar* bar : m_toolbars) {
        bar->set_dark(dark);
        for (int i = 0; i < bar->button_count(); ++i) {
            const ui::toolbar_entry& entry = bar->entry(i);
            const int id = entry.command;
            if (id == 0)
                continue;
            // Buttons are set just where the state differs, so a refresh that changes nothing
            // leaves the toolbars alone.
            if (const bool on = enabled(id); on != entry.enabled)
                (void)bar->set_enabled(id, on);
            if (const bool ticked = checked(id); ticked != entry.checked)
                (void)bar->set_checked(id, ticked);
        }
    }
    ui::toolbar& media = toolbar(frame_toolbar::media);
    // Images are looked up in the media toolbar alone; a command it does not have is passed over.
    for (const button_image& image : refresh.images)
        if (const ui::toolbar_entry* entry = media.find(image.command); entry && entry->image != image.image)
            (void)media.set_image(image.command, image.image);
    // Runs after the callbacks so that these states win: if enabled(id) gave true and the list
    // says false, the button ends disabled. A command found in several toolbars is changed in
    // each.
    for (const button_enabled& state : refresh.enabled)
        for (ui::toolbar* bar : m_toolbars)
            if (const ui::toolbar_entry* entry = bar->find(state.command); entry && entry->enabled != state.enabled)
                (void)bar->set_enabled(state.command, state.enabled);
}

// Changes texts and hidden buttons, then compares the toolbars' widths to decide whether the frame
// needs a new layout.
void app_frame::update_toolbar_texts(const toolbar_texts& texts)
{
    ui::toolbar& browse = toolbar(frame_toolbar::browse);
    ui::toolbar& view = toolbar(frame_toolbar::view);
    // Both sizes must be taken before the first change below, or there would be no difference to
    // find.
    const pix::sizei before_browse = ui::measure_toolbar(browse);
    const pix::sizei before_view = ui::measure_toolbar(view);
    (void)browse.set_hidden(command_id::upgrade, !texts.update_shown);
    (void)browse.set_hidden(command_id::test_menu, !texts.tests_shown);
    if (const ui::toolbar_entry* count = view.find(command_id::item_count_menu); count && count->text != texts.count_text)
        (void)view.set_text(command_id::item_count_menu, texts.count_text);
    if (const ui::toolbar_entry* sort = view.find(command_id::sort_menu); sort && sort->text != texts.sort_text)
        (void)view.set_text(command_id::sort_menu, texts.sort_text);
    const pix::sizei after_browse = ui::measure_toolbar(browse);
    const pix::sizei after_view = ui::measure_toolbar(view);
    // A view toolbar going from 200 to 212 pixels because of a longer count moves its neighbours,
    // so the frame is laid out again. Heights are not compared; a text of equal width costs no
    // layout.
    if (after_browse.cx != before_browse.cx || after_view.cx != before_view.cx)
        update_layout();
}

// While the box has the focus the user may be typing in it, so neither text nor icon is touched.
// The title passed then is not kept: a later call must bring it again.
void app_frame::set_title(const frame_title& title)
{
    if (!m_search || m_search->hasFocus())
        return;
    m_search->show_search_text(title.text);
    if (m_search->icon() != title.icon)
        m_search->set_icon(title.icon);
}

// Unlike set_title, this replaces the text even while the box has the focus, and leaves the icon
// alone.
void app_frame::show_search_text(const std::string& text)
{
    if (m_search)
        m_search->show_search_text(text);
}

}  // namespace te
