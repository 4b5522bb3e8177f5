// tests/ui/dialog_buttons_test.cpp: where the closing button rows put
// their buttons, and that their ids close the dialog with that result.
#include "ui/control_host.h"
#include "ui/dialog_buttons.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

// Checks the layout functions with plain rectangles first, then one row inside a real host, where
// a click must travel from the button to the host's result. The 150-wide row has its middle at 75,
// so the 8 gap leaves 0 to 71 and 79 to 150.
TEST(DialogButtons, OkCancelAndSaveWidths)
{
    const auto wide = ui::ok_cancel_rects({8, 0, 352, 48});
    EXPECT_EQ(wide[0], (pix::recti{76, 16, 176, 48})) << "cut to 100, right edge kept";
    EXPECT_EQ(wide[1], (pix::recti{184, 16, 284, 48})) << "8 apart around the middle";
    const auto narrow = ui::ok_cancel_rects({0, 0, 150, 48});
    EXPECT_EQ(narrow[0].width(), 71);
    EXPECT_EQ(narrow[1].width(), 71);

    const auto save = ui::save_button_rects({0, 0, 300, 64}, 4);
    // The inset of 4 on both sides leaves 292, less two gaps of 8 is 276, a third of which is 92.
    for (const pix::recti& r : save)
        EXPECT_EQ(r.width(), 92);
    EXPECT_EQ(save[0].left, 4);
    EXPECT_EQ(save[1].left - save[0].right, 8);
    EXPECT_EQ(save[2].right, 296);
}

TEST(DialogButtons, ConfirmingButtonClosesWithOne)
{
    ui::control_host host;
    auto buttons = std::make_shared<ui::OkCancel>(host, "&Delete");
    host.show_controls({buttons}, 360);
    EXPECT_EQ(buttons->ok_button()->geometry(), QRect(76, 24, 100, 32));
    static_cast<QPushButton*>(buttons->ok_button())->click();
    EXPECT_EQ(host.result(), ui::id_ok);
}

}  // namespace
