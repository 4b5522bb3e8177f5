// The keys of every command dialog: Escape, pressed on the control that has
// the focus when the dialog opens, closes it as Cancel; Enter closes it as
// the confirming button (OK, Tag, Update ...). Each command runs for real on
// a selected photo.
#include "commands/command_registration.h"
#include "file_commands_fixture.h"
#include "render/command_ids.h"
#include "support/jpeg_bytes.h"
#include "support/temp_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialog_keys_test {

namespace id = te::command_id;

struct dialog_case {
    const char* name;
    int command;
    int before = 0;  // pop-ups before the dialog (Import's scan for drives)
};

const dialog_case dialogs[] = {
    {"Tag", id::tag},
    {"AdjustDate", id::adjust_date},
    {"BatchEdit", id::batch_edit},
    {"Locate", id::locate},
    {"Rename", id::rename},
    {"Resize", id::resize},
    {"Convert", id::convert},
    {"CopyToFolder", id::copy_to_folder},
    {"MoveToFolder", id::move_to_folder},
    {"Delete", id::delete_items},
    {"Email", id::email},
    {"OpenWith", id::open_with},
    {"Import", id::import_items, 1},
};

// What a key did, pressed on one control of a command's dialog.
struct key_press {
    std::string control;  // its class and text
    bool command_button = false;  // a push button that is not a check
    bool closed = false;
    int result = ui::result_open;
};

std::string describe(QWidget* control)
{
    std::string text = control->metaObject()->className();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        text += " \"" + button->text().toStdString() + "\"";
    return text;
}

class CommandDialog : public testing::TestWithParam<dialog_case> {
protected:
    CommandDialog()
    {
        test_support::write_bytes(dir / "photo.jpg", test_support::jpeg_bytes(32, 24));
        file_commands_test::show_and_select(world, {}, {file_commands_test::listed_file_item(dir / "photo.jpg")},
                                            {0});
    }

    // Runs the command and presses `key` on each control of its
    // dialog that takes the focus, the dialog opened again after each.
    // Whatever the key did, the run then goes on as cancelled, so that no
    // command sends mail, starts a program or changes a file here.
    std::vector<key_press> press_on_each_control(int key)
    {
        std::vector<key_press> out;
        int runs = 0;
        file_commands_test::scripted_loop loop([&](ui::messge_popup& popup) {
            ++runs;
            if (runs <= GetParam().before) {
                world.async.run_all();  // the work it waits for ends it
                return ui::result_open;
            }
            if (runs > GetParam().before + 1)
                return 0;
            std::vector<QWidget*> controls{popup.focusWidget() ? popup.focusWidget() : &popup};
            for (QWidget* child : popup.findChildren<QWidget*>())
                if (child != controls.front() && child->isVisibleTo(&popup) && child->isEnabled() &&
                    (child->focusPolicy() & Qt::TabFocus) && !child->focusProxy())
                    controls.push_back(child);
            for (QWidget* control : controls) {
                popup.host().reset_close();
                control->setFocus(Qt::TabFocusReason);
                QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(control, &down);
                auto* button = qobject_cast<QPushButton*>(control);
                out.push_back({describe(control), button && !button->isCheckable(), popup.host().is_closed(),
                               popup.host().result()});
            }
            return ui::id_cancel;
        });
        const auto command = te::make_command(GetParam().command, 'I');
        const ui::modal_loop_scope installed(world.context, loop);
        command->invoke(world.state);
        world.async.run_all();
        return out;
    }

    test_support::temp_folder dir;
    browsing_test::browsing world;
};

// Escape anywhere cancels. Enter confirms, also on a check or a date; on a
// command button it clicks that button (Cancel cancels), as buttons do.
TEST_P(CommandDialog, EscapeCancelsAndEnterConfirms)
{
    const std::vector<key_press> escaped = press_on_each_control(Qt::Key_Escape);
    ASSERT_FALSE(escaped.empty()) << "the command shows no dialog";
    for (const key_press& o : escaped) {
        EXPECT_TRUE(o.closed) << "Escape on " << o.control;
        EXPECT_EQ(o.result, ui::id_cancel) << "Escape on " << o.control;
    }
    for (const int enter : {Qt::Key_Return, Qt::Key_Enter}) {
        const std::vector<key_press> entered = press_on_each_control(enter);
        ASSERT_EQ(entered.size(), escaped.size());
        EXPECT_TRUE(entered.front().closed) << "Enter on " << entered.front().control << ", focused at first";
        EXPECT_EQ(entered.front().result, ui::id_ok) << "Enter on " << entered.front().control << ", focused at first";
        for (const key_press& o : entered) {
            if (o.command_button)
                continue;  // Enter clicks it
            EXPECT_TRUE(o.closed) << "Enter on " << o.control;
            EXPECT_EQ(o.result, ui::id_ok) << "Enter on " << o.control;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandDialog, testing::ValuesIn(dialogs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace dialog_keys_test
