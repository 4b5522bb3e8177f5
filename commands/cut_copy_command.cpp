#include "commands/cut_copy_command.h"

#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/current_image.h"
#include "commands/enabled_queries.h"
#include "commands/main_window.h"
#include "commands/results_popup.h"
#include "media/codecs.h"
#include "media/surface.h"
#include "media/surface_transform.h"
#include "shell/view_state.h"
#include "ui/file_mime_data.h"
#include "ui/message_popup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace te {
namespace {

class cut_copy_command final : public command_i {
public:
    explicit cut_copy_command(bool cut) : m_cut(cut) {}

    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_files_or_folders(state); }

private:
    const bool m_cut;
};

void put_on_clipboard(const std::vector<std::string>& paths, bool cut, const QImage& picture)
{
    QGuiApplication::clipboard()->setMimeData(clipboard_data(paths, cut, picture).release());
}

// True when `focus` is the shown item and its video is open in the player.
bool shows_open_video(const view_state& state, const std::shared_ptr<file_item>& focus)
{
    const media_display& media = state.media();
    return focus && focus == media.shown_item() && media.is_open() && media.info().has_video;
}

// The files go on the clipboard at once; the frame at the playback
// position follows beside them once a worker has read it (when it cannot
// be read, the files stay alone).
void copy_current_frame(view_state& state, const std::vector<std::string>& paths, bool cut)
{
    put_on_clipboard(paths, cut, QImage());
    with_current_image(state, [paths, cut](const pix::image& frame) {
        const QImage picture = clipboard_picture(frame);
        if (!picture.isNull())
            put_on_clipboard(paths, cut, picture);
    });
}

void cut_copy_command::invoke(view_state& state)
{
    std::vector<std::string> paths;
    {
        ::ui::messge_popup popup(state.context(), main_window());
        const char* verb = m_cut ? "cut" : "copy";
        const auto selected = checked_selection(state, popup, m_cut ? "Cut" : "Copy",
                                                [verb](const item_set& items) {
                                                    return items.can_process(verb, accept_all, true);
                                                });
        if (!selected)
            return;
        paths = selected->file_paths_with_sidecars();
    }  // the pop-up goes: the main window is enabled and focused again
    const auto focus = std::dynamic_pointer_cast<file_item>(state.selection().focus());
    if (shows_open_video(state, focus)) {
        copy_current_frame(state, paths, m_cut);
        return;
    }
    // Only a local photo puts its picture beside the files: what the display
    // shows for other items (a placeholder) is not their picture.
    if (!focus || focus->kind != file_kind::photo || focus->origin != origin_local) {
        put_on_clipboard(paths, m_cut, QImage());
        return;
    }
    const pix::image shown = state.media().find_loaded_image(focus.get());
    if (shown.is_complete()) {
        put_on_clipboard(paths, m_cut, clipboard_picture(shown));
        return;
    }
    // The focused photo is not shown: its picture is read on a worker.
    state.queue_async([&state, paths, cut = m_cut, photo = focus->path()] {
        pix::codecs codecs;
        prop::set ignored;
        QImage decoded;
        if (const auto picture = codecs.load_image(photo, ignored))
            decoded = clipboard_picture(*picture);
        state.queue_ui([paths, cut, decoded] { put_on_clipboard(paths, cut, decoded); });
    });
}

}  // namespace

std::unique_ptr<QMimeData> clipboard_data(const std::vector<std::string>& paths, bool cut, const QImage& picture)
{
    auto data = std::make_unique<QMimeData>();
    ::ui::add_file_list(*data, paths, cut);
    if (!picture.isNull())
        data->setImageData(picture);
    return data;
}

QImage clipboard_picture(const pix::image& picture)
{
    if (!picture.is_complete())
        return {};
    pix::codecs codecs;
    // Other programs take the pixels without the EXIF orientation: they
    // get the photo as it is seen.
    const pix::surface decoded = pix::upright(codecs.image_to_surface(picture), codecs.picture_orientation(picture));
    if (!decoded.is_valid())
        return {};
    const QImage view(decoded.pixels.data(), decoded.width, decoded.height, decoded.stride,
                      decoded.has_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return view.copy();
}

std::shared_ptr<command_i> make_cut_copy_command(bool cut)
{
    return std::make_shared<cut_copy_command>(cut);
}

}  // namespace te
