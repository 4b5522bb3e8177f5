// tests/views/edit_panel_test.cpp: the photo editor's side panel: which
// rows show for each kind of item, that a slider moved reaches the view at
// once, and where the panel and its toolbar strip are placed.
#include "views/edit_panel.h"

#include "edit_fixtures.h"
#include "ui/control_host.h"
#include "ui/modal_loop.h"
#include "ui/sliders.h"
#include "ui/spell_check.h"
#include "ui/spell_edit.h"
#include "ui/text_entries.h"
#include "ui/window_pos.h"
#include "views/edit_state.h"
#include "views/edit_view.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>

#include <QApplication>
#include <QComboBox>
#include <QSlider>
#include <QWheelEvent>
#include <QWidget>

#include <string>
#include <vector>

namespace {

std::vector<std::string> rows_for(int kind)
{
    std::vector<std::string> out;
    for (const te::edit_panel_row& row : te::edit_panel_rows())
        if (te::edit_panel_shows(row, kind))
            out.emplace_back(row.name);
    return out;
}

TEST(EditPanelRows, EachKindShowsItsFields)
{
    using names = std::vector<std::string>;
    EXPECT_EQ(rows_for(0), names{"name"});
    EXPECT_EQ(rows_for(2), (names{"name", "Title", "Caption", "description", "Comment", "comment", "Staring",
                                  "artists", "artists help", "Tags", "tags", "tags help", "Show", "Artist", "Album",
                                  "Genre", "Episode", "Season", "Rating", "Copyright"}));
    EXPECT_EQ(rows_for(3), (names{"name", "Title", "Comment", "comment", "Staring", "artists", "artists help", "Tags",
                                  "tags", "tags help", "Show", "Artist", "Album Artist", "Album", "Genre", "Year",
                                  "Track", "Disk", "Rating", "Copyright"}));
    const names photo = rows_for(1);
    for (const char* wanted : {"Caption", "Created", "Straighten", "turns", "Color", "Vibrance", "Saturation",
                               "color reset"})
        EXPECT_NE(std::find(photo.begin(), photo.end(), wanted), photo.end()) << wanted;
    for (const char* absent : {"Comment", "Show", "Year", "Track"})
        EXPECT_EQ(std::find(photo.begin(), photo.end(), absent), photo.end()) << absent;
}

struct panel_rig {
    edit_test::edit_view_host host;
    edit_test::queued_host edit_host;
    te::edit_state state;
    te::edit_view view{host, edit_host, state};
    QWidget window;
    te::spell_checker spelling;
    te::edit_panel panel{state, view, spelling, &window};

    panel_rig()
    {
        window.resize(1200, 800);
        view.set_panel(&panel);
    }
};

TEST(EditPanelShow, ControlsFollowTheKindAndSlidersReachTheView)
{
    panel_rig rig;
    rig.edit_host.item = te::edit_item{te::file_path(TSV_FIXTURES_DIR + "/writes/photo.jpg"), 1, {}, {}};
    rig.view.activate({0, 0, 800, 800});
    ASSERT_TRUE(rig.panel.built());
    const auto& controls = rig.panel.controls();
    const auto& rows = te::edit_panel_rows();
    ASSERT_EQ(controls.size(), rows.size());
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->visible(), te::edit_panel_shows(rows[i], 1)) << rows[i].name;

    // The Brightness slider moved: the view asks for a preview at once.
    const auto brightness = std::dynamic_pointer_cast<ui::log_slider>(controls[34]);
    ASSERT_TRUE(brightness);
    ASSERT_EQ(brightness->label(), "Brightness");
    brightness->trackbar()->setValue(40);
    EXPECT_GT(rig.state.brightness, 0);
    EXPECT_EQ(rig.state.edits.brightness, rig.state.brightness);
    EXPECT_EQ(rig.edit_host.jobs.size(), 1u);

    // A number typed into the Vibrance box: each key reaches the preview
    // with the value it made, the last one too (Qt tells of the typing
    // before the box's own change).
    std::shared_ptr<ui::log_slider> vibrance;
    for (const auto& control : controls)
        if (const auto slider = std::dynamic_pointer_cast<ui::log_slider>(control); slider && slider->label() == "Vibrance")
            vibrance = slider;
    ASSERT_TRUE(vibrance);
    QLineEdit& box = *vibrance->number_box();
    box.setFocus();
    box.selectAll();
    const std::size_t jobs_before = rig.edit_host.jobs.size();
    for (const char key : std::string("0.5")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(key)));
        QApplication::sendEvent(&box, &press);
    }
    EXPECT_EQ(box.text().toStdString(), "0.5");
    EXPECT_DOUBLE_EQ(rig.state.vibrance, 0.5);
    EXPECT_DOUBLE_EQ(rig.state.edits.vibrance, 0.5) << "the preview is asked for the number typed";
    EXPECT_GT(rig.edit_host.jobs.size(), jobs_before);

    rig.edit_host.item = te::edit_item{te::file_path("/clips/a.mp4"), 2, {}, edit_test::picture_of(16, 9)};
    rig.view.display_changed(true, true);
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->visible(), te::edit_panel_shows(rows[i], 2)) << rows[i].name;
}

// The wheel over a slider or the genre box the user has not clicked into
// scrolls the panel and leaves the value alone, so that scrolling never
// changes what a save writes.
TEST(EditPanelWheel, OverAnUnfocusedSliderOrChoiceScrollsThePanel)
{
    panel_rig rig;
    rig.edit_host.item = te::edit_item{te::file_path(TSV_FIXTURES_DIR + "/writes/photo.jpg"), 1, {}, {}};
    rig.view.activate({0, 0, 800, 800});
    ui::window_pos moves(0, 0);
    rig.panel.place(moves, {800, 0, 1200, 500}, true);
    moves.apply();
    rig.window.show();
    const auto& controls = rig.panel.controls();
    const auto brightness = std::dynamic_pointer_cast<ui::log_slider>(controls[34]);
    ASSERT_TRUE(brightness);
    QComboBox* genre = rig.panel.host()->findChild<QComboBox*>();
    ASSERT_NE(genre, nullptr);
    // A real wheel would otherwise focus the box before anything sees it.
    EXPECT_NE(genre->focusPolicy(), Qt::WheelFocus);

    for (QWidget* target : {static_cast<QWidget*>(brightness->trackbar()), static_cast<QWidget*>(genre)}) {
        const int offset = rig.panel.host()->scroll_offset();
        const int value = brightness->trackbar()->value();
        const QString text = genre->currentText();
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        EXPECT_EQ(brightness->trackbar()->value(), value);
        EXPECT_EQ(genre->currentText(), text);
        EXPECT_GT(rig.panel.host()->scroll_offset(), offset) << "the panel scrolled";
    }
    EXPECT_EQ(rig.state.brightness, 0);
    EXPECT_TRUE(rig.state.genre.empty());
    EXPECT_TRUE(rig.edit_host.jobs.empty());
}

TEST(EditPanelPlace, ToolbarStripIsTheBottom42Pixels)
{
    panel_rig rig;
    ui::window_pos before(0, 0);
    rig.panel.place(before, {800, 0, 1200, 800}, true);
    EXPECT_TRUE(before.windows().empty());  // nothing to place before the build

    rig.panel.build();
    ui::window_pos moves(0, 0);
    rig.panel.place(moves, {800, 10, 1200, 800}, true);
    moves.apply();
    EXPECT_EQ(rig.panel.host()->geometry(), QRect(800, 10, 400, 748));
    EXPECT_EQ(rig.panel.toolbar()->geometry(), QRect(800, 758, 400, 42));
}

// Counts the modal runs (a save's busy pop-up) and ends each at once.
class counting_loop final : public ui::modal_loop_i {
public:
    void run(platform::event&) override { ++runs; }
    int runs = 0;
};

// Opening the editor puts the keyboard in its first field, so typing goes
// there and not to the picture. The tag field is the one of the settings
// page (80 high): Enter in it saves and closes as in a one-line field,
// while the Caption box takes the line break.
TEST(EditPanelKeys, TheFirstFieldTakesTheFocusAndEnterInTheTagsSaves)
{
    panel_rig rig;
    rig.edit_host.item = te::edit_item{te::file_path(TSV_FIXTURES_DIR + "/writes/photo.jpg"), 1, {}, {}};
    rig.window.show();
    rig.window.activateWindow();
    QApplication::processEvents();
    rig.view.activate({0, 0, 800, 800});
    ui::window_pos moves(0, 0);
    rig.panel.place(moves, {800, 0, 1200, 800}, true);
    moves.apply();
    QApplication::processEvents();
    const auto& controls = rig.panel.controls();
    const auto title = std::dynamic_pointer_cast<ui::Edit>(controls[1]);
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->window()->hasFocus()) << "the Title field has the keyboard";

    const auto caption = std::dynamic_pointer_cast<ui::MultiLineEdit>(controls[3]);
    const auto tags = std::dynamic_pointer_cast<ui::MultiLineEdit>(controls[10]);
    ASSERT_TRUE(caption && tags);
    EXPECT_EQ(tags->measure(ui::measure_context{}, 300).cy, 80);
    counting_loop loop;
    const ui::modal_loop_scope installed(rig.edit_host.run_context, loop);
    for (const auto& [field, breaks] : {std::pair{caption, true}, std::pair{tags, false}}) {
        ui::spell_edit* box = field->window();
        box->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        box->setPlainText(QStringLiteral("words"));
        box->moveCursor(QTextCursor::End);
        const int runs = loop.runs;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        EXPECT_EQ(box->toPlainText().contains(QLatin1Char('\n')), breaks) << (breaks ? "Caption" : "Tags");
        EXPECT_EQ(loop.runs > runs, !breaks) << (breaks ? "Caption" : "Tags") << ": Enter saves";
    }
}

}  // namespace
