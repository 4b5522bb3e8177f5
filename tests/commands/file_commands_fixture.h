// tests/commands/file_commands_fixture.h: what the tests of the file
// commands share: real files listed in a browsing state, and a modal loop
// that answers each pop-up the command runs from a script, noting what the
// pop-up said.
#pragma once

#include "browsing/browsing_fixture.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "commands/recorded_run.h"
#include "foundation/status.h"
#include "platform/file_system.h"
#include "ui/busy.h"
#include "ui/control_host.h"
#include "ui/display_controls.h"
#include "ui/help.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/modal_loop.h"
#include "ui/title.h"

#include <QApplication>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace file_commands_test {

using recorded_results = commands_test::recorded_run;

// True when something (a file, a folder, a link) has the name `path`.
inline bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The texts of the title, help, label, picture, busy and bullet controls of `host`, in
// order, joined by '|'.
inline std::string texts_of(const ui::control_host& host)
{
    std::string out;
    for (const auto& control : host.controls()) {
        std::string text;
        if (auto title = std::dynamic_pointer_cast<ui::Title>(control))
            text = title->text();
        else if (auto help = std::dynamic_pointer_cast<ui::Help>(control))
            text = help->text();
        else if (auto label = std::dynamic_pointer_cast<ui::Label>(control))
            text = label->text();
        else if (auto images = std::dynamic_pointer_cast<ui::Images>(control))
            text = images->text();
        else if (auto busy = std::dynamic_pointer_cast<ui::Busy>(control))
            text = busy->text();
        else if (auto line = std::dynamic_pointer_cast<ui::bullet>(control))
            text = line->text();
        else
            continue;
        out += (out.empty() ? "" : "|") + text;
    }
    return out;
}

// Answers every modal run of a pop-up: `answer` gets the pop-up and gives
// the button it presses (ui::id_ok, ui::id_cancel; 0 presses none and
// closes it unless it closed meanwhile; ui::result_open leaves it as it
// is, for a run that closes it by itself). Every run's texts, as the run
// started, are kept in `shown`.
class scripted_loop final : public ui::modal_loop_i {
public:
    explicit scripted_loop(std::function<int(ui::messge_popup&)> answer) : m_answer(std::move(answer)) {}

    void run(platform::event& close_event) override
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* popup = dynamic_cast<ui::messge_popup*>(window);
            if (!popup || &popup->host().close_event() != &close_event)
                continue;
            shown.push_back(texts_of(popup->host()));
            const int button = m_answer(*popup);
            if (button == ui::result_open)
                return;
            if (button != 0)
                popup->host().command(button, ui::command_clicked);
            else if (!popup->host().is_closed())
                popup->host().close_dialog();
            return;
        }
        ADD_FAILURE() << "a modal run without its pop-up";
    }

    std::vector<std::string> shown;

private:
    std::function<int(ui::messge_popup&)> m_answer;
};

// A file item for the existing file `path`, with its sidecar properties
// (names in its folder; "" for none).
inline std::shared_ptr<te::file_item> listed_file_item(const std::string& path, const std::string& xmp = "")
{
    const auto facts = platform::file_attributes_ex(path);
    EXPECT_TRUE(facts) << path;
    const platform::file_info info = facts ? *facts : platform::file_info{};
    auto item = std::make_shared<te::file_item>(te::listing_of(te::file_path(path), info));
    if (!xmp.empty())
        item->properties.set_string(prop::xmp, xmp);
    return item;
}

inline std::shared_ptr<te::folder_item> listed_folder_item(const std::string& path)
{
    te::listed_folder listed;
    listed.folder = te::folder_path(path);
    return std::make_shared<te::folder_item>(listed);
}

// Lists `folders` and `files` in `world` and selects those whose index is
// in `selected` (folders first), the first of them focused.
inline void show_and_select(browsing_test::browsing& world,
                            const std::vector<std::shared_ptr<te::folder_item>>& folders,
                            const std::vector<std::shared_ptr<te::file_item>>& files, const std::vector<int>& selected)
{
    te::item_set listed;
    listed.folders = folders;
    listed.files = files;
    world.state.selection().show(listed, te::search_t{});
    std::vector<std::shared_ptr<te::drawable_item>> items;
    const auto all = listed.items();
    for (int index : selected)
        items.push_back(all.at(static_cast<std::size_t>(index)));
    world.state.selection().select_items(items, /*extend=*/false);
}

}  // namespace file_commands_test
