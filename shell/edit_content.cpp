// shell/edit_content.cpp: the photo editor's side of the browsing state.
#include "shell/edit_content.h"

#include "catalogue/file_item.h"
#include "shell/media_release_guard.h"
#include "shell/message_table.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "views/edit_panel.h"
#include "views/placeholders.h"

#include <algorithm>

namespace te {

edit_content::edit_content(view_state& state, settings& values)
    : m_state(state), m_values(values), m_view(state, *this, m_edit_state)
{
}

edit_content::~edit_content()
{
    m_view.set_panel(nullptr);
}

void edit_content::attach(QWidget& frame)
{
    m_frame = &frame;
    m_panel = std::make_unique<edit_panel>(m_edit_state, m_view, m_state.spelling(), &frame);
    m_view.set_panel(m_panel.get());
}

void edit_content::post_job(std::function<void()> job)
{
    m_state.queue_async(std::move(job));
}

void edit_content::post_ui(std::function<void()> task)
{
    m_state.queue_ui(std::move(task));
}

std::optional<edit_item> edit_content::focused_item()
{
    const auto file = std::dynamic_pointer_cast<file_item>(m_state.selection().focus());
    // A file on the crash list is not opened for editing either.
    if (!file || m_state.playback().crash_listed(*file))
        return std::nullopt;
    edit_item item;
    item.path = file->path();
    item.kind = static_cast<int>(file->kind);
    item.properties = file->properties;
    if (file->kind != file_kind::photo)
        item.picture = file->thumbnail;
    return item;
}

pix::image edit_content::placeholder(int kind)
{
    return load_placeholder_png(kind);
}

bool edit_content::media_open() const
{
    return m_state.media().is_open();
}

void edit_content::toggle_play()
{
    m_state.playback().toggle_play();
}

void edit_content::stop_playing()
{
    m_state.playback().stop_playing();
}

void edit_content::reopen()
{
    m_state.navigation().reopen();
}

void edit_content::open_path(const file_path& path)
{
    (void)m_state.navigation().open_path(path);
}

bool edit_content::move_focus(bool forward)
{
    selection_state& selection = m_state.selection();
    const std::shared_ptr<drawable_item>& focus = selection.focus();
    if (!selection.next_item(focus.get(), forward))
        return false;
    if (forward)
        selection.select_next();
    else
        selection.select_previous();
    m_state.navigation().reopen();
    return true;
}

bool edit_content::create_originals() const
{
    return m_values.create_originals.load();
}

int edit_content::quality() const
{
    return std::clamp(static_cast<int>(m_values.quality.load()), 1, 100);
}

void edit_content::set_save_options(bool create_originals, int quality)
{
    m_values.create_originals = create_originals;
    m_values.quality = std::clamp(quality, 0, 100);
}

void edit_content::record_features(std::uint64_t bits)
{
    m_values.record_features(bits);
}

std::string edit_content::message_text(int id) const
{
    const char* text = message_table::text(id);
    return text ? text : "";
}

const app_context& edit_content::context()
{
    return m_state.context();
}

std::shared_ptr<void> edit_content::release_file()
{
    // The guard of the browsing state: the player and the preview thread let
    // go of the shown file now, and when the save is done it is opened
    // again (playing when it played) and the list read anew.
    return std::make_shared<media_release_guard>(m_state);
}

}  // namespace te
