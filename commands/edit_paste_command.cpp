// commands/edit_paste_command.cpp: "Paste" (Ctrl+V, Shift+Insert) into the
// shown folder: files another program copied are copied, files it cut are
// moved (each with the sidecars beside it; a taken name gets a new one,
// nothing is replaced) and the clipboard is cleared, as file managers do,
// since the cut files are no longer where it says; otherwise a picture is
// saved as "Pasted.png", or "Pasted1.png" .. "Pasted98.png" when taken, and
// selected once listed.
// The shown search is read again in any case.
//
// Whether the clipboard offers something to paste is kept from the
// clipboard's change signal, so refreshing the menus never waits on
// another program for the clipboard's contents.
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/main_window.h"
#include "commands/shell_handoff_commands.h"
#include "shell/media_release_guard.h"
#include "shell/view_state.h"
#include "ui/data_client.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>

namespace te {
namespace {

constexpr char pasted_name[] = "Pasted";

bool offers_paste(const QMimeData* data)
{
    return data && (data->hasUrls() || data->hasFormat("x-special/gnome-copied-files") || data->hasImage());
}

// The clipboard's offer as of its last change.
class clipboard_watch {
public:
    clipboard_watch()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        m_offers = offers_paste(clipboard->mimeData());
        QObject::connect(clipboard, &QClipboard::dataChanged, &m_receiver,
                         [this] { m_offers = offers_paste(QGuiApplication::clipboard()->mimeData()); });
    }
    bool offers() const { return m_offers; }

private:
    QObject m_receiver;
    bool m_offers = false;
};

class edit_paste_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override
    {
        return enabled_for_folder_view(state) && clipboard_offers_paste();
    }
};

void edit_paste_command::invoke(view_state& state)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const std::string folder = state.navigation().current_folder().str();
    if (data) {
        ::ui::data_client client(*data, ::ui::message_box_over(state.context(), main_window()));
        const str::uri_paths offered = client.files();
        if (!offered.paths.empty() || !offered.refused.empty()) {
            const media_release_guard files_change(state.context());
            if (client.copy_or_move_files(folder, client.preferred_drop_effect()) == ::ui::drop_move)
                QGuiApplication::clipboard()->clear();  // deletes `data`: the client is not used after this
        } else if (const platform::result<std::string> saved = client.paste_picture(folder, pasted_name)) {
            state.navigation().reopen_focusing(*saved);
            return;
        }
    }
    state.navigation().reopen();
}

}  // namespace

bool clipboard_offers_paste()
{
    if (!QGuiApplication::instance())
        return false;
    static clipboard_watch watch;
    return watch.offers();
}

std::shared_ptr<command_i> make_edit_paste_command()
{
    return std::make_shared<edit_paste_command>();
}

}  // namespace te
