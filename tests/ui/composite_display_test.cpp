// tests/ui/composite_display_test.cpp: the composite inputs (word row,
// folder field, two-column table, cloud account row, icon button) and the
// painting-only display controls, offscreen: bound values, measuring and
// the parts' places.
#include "foundation/app_context.h"
#include "foundation/arithmetic.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"
#include "ui/composite_inputs.h"
#include "ui/control_host.h"
#include "ui/display_controls.h"
#include "ui/message_popup.h"
#include "ui/tool_button.h"
#include "support/event_pump.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>


namespace {

// Lays out and drives the controls without a display. Most tests bind a control to local
// variables, hand it to a control_host through show_controls, act on the Qt widgets inside it, and
// then check the variables and the parts' places. Bounds are read after show_controls, which lays
// the controls out at the given width. The free functions for folder marks, button flow and bar
// fill are checked with plain tables of input and result. The two tests at the end need the host
// shown and active, because they send mouse events past an open completion list. The measuring
// tests share the one context declared here.
const ui::measure_context context;

void type(QWidget* target, const QString& text)
{
    // One press per character, with key code 0 and no release, so the widget has only the event's
    // text to go by. sendEvent returns after delivery, so a caller may check the bound string
    // straight away.
    for (const QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &down);
    }
}

TEST(FolderPicker, SplitsTheExclusionMark)
{
    // The mark counts only as the first character after leading blanks: " \t-/a" gives "/a"
    // excluded, while the dash in "/a-b" belongs to the name. A lone "-" is still an exclusion, of
    // an empty folder; empty text is none.
    const struct {
        const char* text;
        const char* folder;
        bool excluded;
    } cases[] = {{"/photos", "/photos", false}, {"-/photos/raw", "/photos/raw", true},
                 {" \t-/a", "/a", true}, {"/a-b", "/a-b", false}, {"", "", false}, {"-", "", true}};
    for (const auto& c : cases) {
        const ui::marked_folder got = ui::split_exclusion(c.text);
        EXPECT_EQ(got.folder, c.folder) << c.text;
        EXPECT_EQ(got.excluded, c.excluded) << c.text;
    }
}

TEST(FolderPicker, BrowseKeepsTheExclusionAndCancelChangesNothing)
{
    ui::control_host host;
    // The closing blank is part of the case: neither it nor the dash may reach the chooser, which
    // is asked with "/photos/raw".
    std::string folder = "-/photos/raw ";
    auto picker = std::make_shared<ui::folder_picker>(host, folder);
    std::string asked;
    std::optional<std::string> answer = "/photos/kept/";
    // Takes the place of the folder dialog. It captures by reference, so each browse() returns
    // what `answer` holds at that moment and leaves the folder it was given in `asked`.
    picker->chooser = [&](QWidget*, const std::string& initial) {
        asked = initial;
        return answer;
    };
    host.show_controls({picker}, 400);

    picker->browse();
    EXPECT_EQ(asked, "/photos/raw") << "the dialog starts at the folder without its mark";
    EXPECT_EQ(folder, "-/photos/kept") << "normal form, mark put back";
    EXPECT_EQ(picker->window()->text(), "-/photos/kept");
    EXPECT_EQ(picker->window()->selectedText(), "-/photos/kept");

    // An empty optional is the chooser's way to say that the user cancelled.
    answer.reset();
    picker->browse();
    EXPECT_EQ(folder, "-/photos/kept");

    // The bound string is changed directly, not through the field. The result "/other" without a
    // dash shows that the mark is taken from the string's present value and not remembered from
    // the earlier browse.
    folder = "/plain";
    answer = "/other";
    picker->browse();
    EXPECT_EQ(folder, "/other");

    // With the whole text selected, the first typed character replaces it; otherwise the typing
    // would be added to "/other".
    picker->window()->selectAll();
    type(picker->window(), "/typed");
    EXPECT_EQ(folder, "/typed");
    const pix::recti b = picker->bounds();
    // QRect::right() is left + width - 1, hence the + 1 to compare it with the exclusive right
    // edge of pix::recti. The field ends 54 before the edge and the button takes the last 42,
    // which leaves a gap of 12.
    EXPECT_EQ(picker->window()->geometry().right() + 1, b.right - 54);
    EXPECT_EQ(picker->browse_button()->geometry(), QRect(b.right - 42, b.top + 4, 42, b.height() - 4));
}

TEST(RecommendedWords, ClicksHandOnTheWordAndTheRowWraps)
{
    ui::control_host host;
    std::vector<std::string> clicked;
    auto words = std::make_shared<ui::recommended_words>(
        host, std::vector<std::string>{"family", "food", "friends", "landscape", "nature"},
        [&](std::string word) { clicked.push_back(std::move(word)); });
    host.show_controls({words}, 400);
    // Index 3 is the fourth word, "landscape": the buttons keep the order of the list.
    words->buttons()[3]->click();
    EXPECT_EQ(clicked, std::vector<std::string>{"landscape"});

    // At 2000 all five words fit on one line, so the row is as high as a single button. That
    // height is the base for the narrow case.
    const int one_line = words->measure(context, 2000).cy;
    EXPECT_EQ(one_line, words->buttons()[0]->preferred_size().cy);
    EXPECT_GT(words->measure(context, 120).cy, one_line) << "a narrow row wraps";

    // The callback may be null here because there is no button to call it. The row still reports
    // the full width offered, with no height.
    ui::control_host other;
    auto none = std::make_shared<ui::recommended_words>(other, std::vector<std::string>{}, nullptr);
    EXPECT_EQ(none->measure(context, 300), (pix::sizei{300, 0}));
}

TEST(RecommendedWords, FlowWrapsButtonsIntoLines)
{
    // At a width of 100, 40 + 50 = 90 fits, but 30 more would make 120, so the third button starts
    // a line at y = 24, the height of the taller button above it. The last, 200 wide, cannot fit
    // anywhere: it gets its own line at 24 + 20 = 44 and keeps its width.
    const std::vector<pix::recti> rects = ui::flow_buttons({{40, 20}, {50, 24}, {30, 20}, {200, 20}}, 100);
    const std::vector<pix::recti> expected{{0, 0, 40, 20}, {40, 0, 90, 24}, {0, 24, 30, 44}, {0, 44, 200, 64}};
    EXPECT_EQ(rects, expected) << "wrapped lines as tall as their tallest; a wide button alone";
}

TEST(TwoColTable, RowsSplitOneThirdToTwoThirds)
{
    ui::control_host host;
    std::string titles[3] = {"Holidays", "Cats", ""};
    std::string criteria[3] = {"/photos/trips", "cat", ""};
    // The spans refer to the two arrays without copying them, so what is typed in a cell is
    // expected in the array element itself.
    auto table = std::make_shared<ui::TwoColTable>(host, std::span<std::string>(titles), std::span<std::string>(criteria));
    // One row's step: the edit is the font height + 8 high, so 4 are left between rows. Three rows
    // measure four steps because one step lies above the first row, which is why row 1 is expected
    // at top + 2 * pitch. An offered width of 100 is raised to 200.
    const int pitch = ui::get_font_height(0) + 12;
    EXPECT_EQ(table->measure(context, 100), (pix::sizei{200, pitch * 4}));
    host.show_controls({table}, 400);

    const pix::recti b = table->bounds();
    // The title takes a third of the width and the criteria start 4 further on, running to the
    // right edge.
    const int third = te::mul_div(b.width(), 1, 3);
    EXPECT_EQ(table->title_edit(1)->geometry(), QRect(b.left, b.top + 2 * pitch, third, ui::get_font_height(0) + 8));
    EXPECT_EQ(table->criteria_edit(1)->geometry().left(), b.left + third + 4);
    EXPECT_EQ(table->criteria_edit(1)->geometry().right() + 1, b.right);
    EXPECT_EQ(table->criteria_edit(0)->text(), "/photos/trips");

    table->criteria_edit(2)->setFocus();
    type(table->criteria_edit(2), "dog");
    EXPECT_EQ(criteria[2], "dog");
    EXPECT_EQ(titles[2], "");
}

TEST(CloudAccount, ButtonAndBandFollowTheAccount)
{
    ui::control_host host;
    ui::cloud_account_state account;
    int actions = 0;
    // The row gets its state by calling the first function, which returns a copy of `account`, and
    // the second stands in for adding an account. The test can therefore change the account behind
    // the row's back.
    auto row = std::make_shared<ui::cloud_account>(
        host, [&] { return account; },
        [&] {
            ++actions;
            account = {"me@example.org", true};
        });
    host.show_controls({row}, 400);
    EXPECT_EQ(row->button()->image(), 0) << "plus: add an account";

    // No refresh() is called between the click and the check of the image: the click itself must
    // make the row read the account again after the action has run.
    row->button()->click();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(row->button()->image(), 13) << "bin: remove the account";

    row->tested = true;
    row->test_passed = false;
    row->refresh();
    EXPECT_TRUE(row->tested) << "the mark stays while the account has a name";
    // Assigning to the local variable tells the row nothing, so refresh() is needed. With the name
    // gone, the test mark must go as well, or it would seem to belong to the next account.
    account = {};
    row->refresh();
    EXPECT_FALSE(row->tested);
    EXPECT_EQ(row->button()->image(), 0);
}

TEST(Button, DetailLineKeepsTheClampedWidth)
{
    ui::control_host host;
    int runs = 0;
    // The handlers add 1 and 10, so a sum of 11 shows that each click reached its own button once.
    auto plain = std::make_shared<ui::Button>(host, -1, "&Go", "", [&] { ++runs; });
    auto detailed = std::make_shared<ui::Button>(host, 5, "Import", "From a camera", [&] { runs += 10; });
    // A plain button takes only what its caption needs, while one with a detail line fills the 300
    // offered. Offered 1000, the latter must still be at least 360 wide.
    EXPECT_LT(plain->measure(context, 300).cx, 300);
    EXPECT_EQ(detailed->measure(context, 300).cx, 300);
    EXPECT_GE(detailed->measure(context, 1000).cx, 360);
    host.show_controls({plain, detailed}, 400);
    plain->window()->click();
    detailed->window()->click();
    EXPECT_EQ(runs, 11);
}

TEST(Progress, BarsHideAtZeroAndFillAtMostWhole)
{
    // The fill lies 2 inside the bar on each side: a bar from 10 to 210 leaves 196 to fill, from
    // 12 to 208. At 500 per mille that is 98, so the fill ends at 12 + 98 = 110. Values over 1000
    // stop at 208; zero and negative ones give no rectangle at all.
    const struct {
        const char* name;
        int per_mille;
        std::optional<pix::recti> fill;
    } cases[] = {{"Zero", 0, std::nullopt},
                 {"NoTotal", -1, std::nullopt},
                 {"Half", 500, pix::recti{12, 22, 110, 28}},
                 {"Whole", 1000, pix::recti{12, 22, 208, 28}},
                 {"OverFull", 1500, pix::recti{12, 22, 208, 28}}};
    for (const auto& c : cases)
        EXPECT_EQ(ui::progress_fill({10, 20, 210, 30}, c.per_mille), c.fill) << c.name;
    EXPECT_EQ(ui::progress_fill({10, 20, 10, 30}, 500), std::nullopt) << "an empty bar";
}

TEST(Progress, LayoutFollowsTheValues)
{
    ui::control_host host;
    auto progress = std::make_shared<ui::Progress>(host, "Copying");
    // The text wraps 32 narrower than the control, so the expected height is measured at 268 for a
    // width of 300.
    const int text_height = ui::measure_text("Copying", 0, ui::align_wrap, 300 - 32).cy;
    EXPECT_EQ(progress->measure(context, 300), (pix::sizei{300, 100})) << "at least 100 with no bars";
    host.show_controls({progress}, 316);
    const pix::recti b = progress->bounds();
    // With no bars, the text alone is centred between top and bottom.
    const int centred = (b.top + b.bottom) / 2 - text_height / 2;
    EXPECT_EQ(progress->text_rect(), (pix::recti{b.left, centred, b.right, centred + text_height}));

    // The numbers are position and total. A total of 0 gives -1, the value of a hidden bar, where
    // a share could not be computed; 1 of 4 gives 250 per mille.
    progress->update("Copying", 3, 0);
    EXPECT_EQ(progress->first(), -1) << "a total of 0 hides the first bar";
    progress->update("Copying", 1, 4);
    EXPECT_EQ(progress->first(), 250);
    const pix::recti text = progress->text_rect();
    // A visible bar claims 16 below the text, so the text moves up by half of that. The bar itself
    // is 8 high and starts 4 under the text.
    EXPECT_EQ(text.top, (b.top + b.bottom - 16) / 2 - text_height / 2);
    EXPECT_EQ(progress->first_bar(), (pix::recti{b.left, text.bottom + 4, b.right, text.bottom + 12}));
    // `second` is a plain field and setting it moves nothing, so layout_parts() must run before
    // the rectangles are read. The second bar starts 16 below the first: 4 + 16 = 20 under the
    // text.
    progress->second = 100;
    progress->layout_parts();
    EXPECT_EQ(progress->second_bar().top, progress->text_rect().bottom + 20);

    // Two visible bars add 16 each to the text height, but the minimum of 100 still holds: a text
    // up to 68 high measures 100.
    const int first_height = progress->measure(context, 300).cy;
    EXPECT_EQ(first_height, std::max(100, text_height + 32));
}

TEST(DisplayControls, BulletSectionImageAndLogoMeasure)
{
    ui::control_host host;
    const std::string text = "Copies keep their sidecar files beside them in the destination folder.";
    // Offered 90, the text wraps at 80. Offered 500, it wraps at 380, not at the full width, and
    // 20 is added beside it.
    auto narrow = std::make_shared<ui::bullet>(host, text);
    EXPECT_EQ(narrow->measure(context, 90).cy, ui::measure_text(text, 0, ui::align_wrap, 80).cy);
    EXPECT_LE(narrow->measure(context, 90).cx, 90);
    auto wide = std::make_shared<ui::bullet>(host, text);
    const pix::sizei at_380 = ui::measure_text(text, 0, ui::align_wrap, 380);
    EXPECT_EQ(wide->measure(context, 500), (pix::sizei{at_380.cx + 20, at_380.cy}));

    auto section = std::make_shared<ui::Section>(host, "Advanced");
    // The heading uses font 1 and wraps at 400 although 600 is offered; 8 is added to its height.
    const pix::sizei heading = ui::measure_text("Advanced", 1, ui::align_wrap, 400);
    EXPECT_EQ(section->measure(context, 600), (pix::sizei{heading.cx, heading.cy + 8}));

    // A picture of 1000 by 500 is held between 300 and 500 wide, and its height follows at half of
    // that. Offered 200, it still measures 300 by 150, wider than the space given.
    QImage picture(1000, 500, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    auto image = std::make_shared<ui::Image>(host, picture);
    EXPECT_EQ(image->measure(context, 800), (pix::sizei{500, 250}));
    EXPECT_EQ(image->measure(context, 200), (pix::sizei{300, 150}));
    // A picture that cannot be loaded takes no room on the page.
    auto missing = std::make_shared<ui::Image>(host, "no-such-picture.png");
    EXPECT_EQ(missing->measure(context, 400), (pix::sizei{0, 0}));

    auto logo = std::make_shared<ui::Tessavorin>(host);
    EXPECT_EQ(logo->measure(context, 400).cy, 64);
    // grab() paints the host and its children into a pixmap without showing the window, so the
    // drawing code of these controls runs too.
    host.show_controls({narrow, section, image, logo}, 400);
    EXPECT_FALSE(host.grab().isNull());
}

// The product title is measured in the font it is drawn in: nothing it
// draws reaches past its measured width, so the page that centres it by
// that width shows it whole; on a narrow page it gets smaller to fit.
TEST(DisplayControls, TheProductTitleDrawsWithinItsMeasuredWidth)
{
    ui::control_host host;
    auto logo = std::make_shared<ui::Tessavorin>(host);
    for (const int available : {1000, 400, 300}) {
        SCOPED_TRACE(available);
        const pix::sizei size = logo->measure(ui::measure_context{}, available);
        ASSERT_EQ(size.cy, 64);
        EXPECT_LE(size.cx, available);
        // Placing the title at x = 0 lets a pixel's column be compared directly with the measured
        // width.
        logo->set_bounds({0, 20, size.cx, 20 + size.cy});
        // The canvas is wider than the largest width tried, so ink beyond the measure lands on it
        // and is found, not cut off.
        QImage canvas(1300, 120, QImage::Format_RGB32);
        const QColor paper(0, 200, 0);
        canvas.fill(paper);
        {
            // The inner block ends the draw_context before the pixels are read.
            ui::draw_context context(canvas);
            logo->draw(context, QPoint(0, 0));
        }
        // Stays -1 when no pixel differs from the paper colour.
        int rightmost_ink = -1;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixelColor(x, y) != paper)
                    rightmost_ink = std::max(rightmost_ink, x);
        // Together the two checks allow a band: for a measured width of 400, the last inked column
        // must lie from 361 to 399. The lower one catches a measure that is far too wide, which
        // would put the title off centre.
        EXPECT_GT(rightmost_ink, size.cx - 40) << "the measure is no wider than the name";
        EXPECT_LT(rightmost_ink, size.cx) << "measured " << size.cx << " wide";
    }
}

TEST(ProgressPopup, ShowsTheBusyTextUntilItGoes)
{
    // This local `context` hides the measure_context of the same name at the top.
    const te::app_context context{std::make_unique<platform::null_secret_backend>()};
    // A QPointer turns null by itself when its object is destroyed, so it can be asked about the
    // popup after the block has ended.
    QPointer<ui::messge_popup> shown;
    {
        ui::progress_popup progress(context, "Compacting the database...");
        shown = &progress.popup();
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(progress.popup().host().controls().size(), 1U);
        // try_wait() fails until set() is called and then succeeds twice in a row: a successful
        // wait does not use the event up.
        EXPECT_FALSE(progress.event().try_wait());
        progress.event().set();
        EXPECT_TRUE(progress.event().try_wait());
        EXPECT_TRUE(progress.event().try_wait()) << "the event stays set for every waiter";
    }
    // No event loop runs between the end of the block and this check, so the popup must be
    // destroyed at once; hiding it or putting off its deletion would not pass.
    EXPECT_TRUE(shown.isNull());
}

}  // namespace

namespace {

// Opens the completion list of `field`, a folder picker's: the list of
// the file system's top ("/"), which needs no folder read. The list, or
// null when the field has none or it did not show.
QWidget* open_completion_list(QLineEdit& field)
{
    QCompleter* completer = field.completer();
    if (completer == nullptr)
        return nullptr;
    // The list belongs to the completer, so callers must not delete it.
    QWidget* list = completer->popup();
    // Asks again on each round while the list is hidden, since complete() opens nothing as long as
    // it has no entry to show.
    const bool listed = test_support::pump_until([&] {
        if (!list->isVisible()) {
            // An empty prefix matches every entry, whatever the field contains.
            completer->setCompletionPrefix(QString());
            completer->complete();
        }
        return list->isVisible();
    });
    return listed ? list : nullptr;
}

// A folder's completion list open under one field: a press on another
// field closes the list and gives that field the focus (the typing goes
// there), as a press anywhere does while no list is open.
TEST(FolderPicker, APressOutsideTheCompletionListReachesTheFieldUnderIt)
{
    ui::control_host host;
    std::string source;
    std::string destination = "/tmp";
    auto source_picker = std::make_shared<ui::folder_picker>(host, source);
    auto destination_picker = std::make_shared<ui::folder_picker>(host, destination);
    host.show_controls({destination_picker, source_picker}, 400);  // the list drops away from the other field
    host.show();
    host.activateWindow();
    QLineEdit* typed = source_picker->window();
    QLineEdit* other = destination_picker->window();
    typed->setFocus();
    QApplication::processEvents();
    // The source field must hold the focus first, or the later check that the focus moved would
    // prove nothing.
    ASSERT_EQ(host.focusWidget(), typed);
    QWidget* list = open_completion_list(*typed);
    ASSERT_NE(list, nullptr) << "the field's completion list opens";

    // The point is the middle of the other field on the screen, turned into the list's own
    // coordinates, where it falls outside the list. The press is sent to the list because an open
    // popup receives presses made elsewhere too.
    const QPoint at = other->mapToGlobal(other->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(list->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(host.focusWidget(), other) << "the press reached the destination field";

}

// A click on a button while a folder's completion list is open: the press
// closes the list, and press and release together click the button (in
// Import, a click on "Import" with the source's list open starts it).
// Both reach the windows as the window system delivers them: the press to
// the list, which holds the pointer, the release to the dialog under it.
TEST(FolderPicker, AClickOnAButtonWhileTheCompletionListIsOpenClicksIt)
{
    ui::control_host host;
    std::string source;
    auto source_picker = std::make_shared<ui::folder_picker>(host, source);
    host.show_controls({source_picker}, 400);
    auto* button = new QPushButton("Import", &host);
    // Uses the height from before the resize below: the button starts 160 under the laid-out
    // controls, and the host then grows by 220, so 30 stay free beneath the button. The distance
    // makes room for the list to drop down.
    button->setGeometry(150, host.height() + 160, 100, 30);
    host.resize(host.width(), host.height() + 220);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    host.show();
    host.activateWindow();
    button->show();
    QLineEdit* typed = source_picker->window();
    typed->setFocus();
    QApplication::processEvents();
    QWidget* list = open_completion_list(*typed);
    ASSERT_NE(list, nullptr) << "the field's completion list opens";
    const QPoint at = button->mapToGlobal(button->rect().center());
    // If the list covered the button, the press would pick an entry and the test would check
    // something else.
    ASSERT_FALSE(list->geometry().contains(at)) << "the list leaves the button free";

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(list->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent to the QWindow, not to the widget, so that Qt's own handling of an open popup decides
    // where the press goes.
    QApplication::sendEvent(list->windowHandle(), &press);
    EXPECT_FALSE(list->isVisible());
    // By the time of a release no button is held any more, hence Qt::NoButton as the state. The
    // position is now in the host's coordinates, as the list has closed.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(host.mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(host.windowHandle(), &release);
    QApplication::processEvents();
    // Exactly one click: a press handed on twice or lost would show here, and a button left
    // pressed in the check after it.
    EXPECT_EQ(clicks, 1) << "press and release clicked the button";
    EXPECT_FALSE(button->isDown());
}

}  // namespace
