// tests/views/edit_view_test.cpp: the photo editor as a view: what it loads
// for no item, a video and a photo (placeholders, crop tools only on a
// photo's own picture), the tools dragging the crop through the view,
// quarter turns and their reset, the colour sliders asking for previews
// only when they change colours, and Escape forgetting the picture changes.
#include "views/edit_view.h"

#include "edit_fixtures.h"
#include "metadata/property_key.h"
#include "platform/virtual_keys.h"
#include "render/canvas.h"
#include "render/recording_backend.h"
#include "render/resource_cache.h"
#include "support/temp_folder.h"
#include "ui/control_host.h"
#include "ui/help.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/modal_loop.h"
#include "views/edit_state.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

using edit_test::edit_view_host;
using edit_test::queued_host;

// The view keeps working with the hosts and the state it is given, so they are declared before it:
// they are built first and destroyed last.
struct edit_rig {
    edit_view_host host;
    queued_host edit_host;
    te::edit_state state;
    te::edit_view view{host, edit_host, state};

    // Activating loads the item, so edit_host.item has to be set before this call. Nothing renders
    // here, so update_marks lays out the crop marks that tool_at and the tests read. The default
    // 400 x 300 is the size the scale calculations below count on.
    void show(int width = 400, int height = 300)
    {
        view.activate({0, 0, width, height});
        view.update_marks();
    }
};

// The item carries no picture of its own, so the view has to load the photo from its path. The
// file is 32 x 24, the size used in the expected crops.
te::edit_item photo_item()
{
    te::edit_item item;
    item.path = te::file_path(TSV_FIXTURES_DIR + "/writes/photo.jpg");
    item.kind = 1;
    return item;
}

pix::pointi centre_of(const pix::recti& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The points cover the middle, the margin and the very corner, where a handle or a selection could
// answer if crop marks were laid out without a picture.
TEST(EditViewLoad, NoFocusedItemShowsTheOtherPlaceholderWithoutTools)
{
    edit_rig rig;
    rig.show();
    EXPECT_EQ(rig.view.placeholder_kind(), 0);
    EXPECT_EQ(rig.edit_host.placeholders_asked, std::vector<int>{0});
    EXPECT_TRUE(rig.view.picture().is_complete());
    EXPECT_TRUE(rig.view.file().name().empty());
    for (const pix::pointi p : {pix::pointi{200, 150}, pix::pointi{16, 16}, pix::pointi{0, 0}})
        EXPECT_EQ(rig.view.tool_at(p), nullptr);
    EXPECT_FALSE(rig.view.has_modifications());
}

// The picture comes with the item and the path need not exist. The crop tools and colour previews
// belong to photos, so a slider value posts no job here.
TEST(EditViewLoad, VideoShowsItsPictureAndOnlyMetadataChanges)
{
    edit_rig rig;
    te::edit_item video;
    video.path = te::file_path("/clips/harbour.mp4");
    video.kind = 2;
    video.picture = edit_test::picture_of(160, 90);
    video.properties.set_string(prop::title, "Harbour");
    rig.edit_host.item = video;
    rig.show();
    EXPECT_EQ(rig.view.placeholder_kind(), -1);
    EXPECT_FALSE(rig.view.photo_loaded());
    EXPECT_EQ(rig.view.tool_at({200, 150}), nullptr);
    EXPECT_EQ(rig.state.title, "Harbour");

    rig.state.brightness = 0.5;
    rig.view.edits_changed();
    EXPECT_TRUE(rig.edit_host.jobs.empty());
    // With the slider back at zero and the title as loaded there is nothing to save, so the title
    // alone accounts for the true that follows.
    rig.state.brightness = 0;
    EXPECT_FALSE(rig.view.has_modifications());
    rig.state.title = "Quay";
    EXPECT_TRUE(rig.view.has_modifications());
}

// The file exists but does not decode. The placeholder is then the one for the item's kind, 1, as
// against 0 for no item and -1 when a picture is shown.
TEST(EditViewLoad, UnreadablePhotoShowsThePhotoPlaceholderWithoutTools)
{
    edit_rig rig;
    test_support::temp_folder dir;
    te::edit_item item;
    item.path = te::file_path(dir.write("broken.jpg", "not a picture at all"));
    item.kind = 1;
    rig.edit_host.item = item;
    rig.show();
    EXPECT_EQ(rig.view.placeholder_kind(), 1);
    EXPECT_FALSE(rig.view.photo_loaded());
    EXPECT_EQ(rig.view.tool_at({200, 150}), nullptr);
}

TEST(EditViewTools, PhotoOffersHandlesAndTheSelection)
{
    edit_rig rig;
    rig.edit_host.item = photo_item();
    rig.show();
    ASSERT_TRUE(rig.view.photo_loaded());
    const te::crop_marks& marks = rig.view.marks();
    te::view_tool* inside = rig.view.tool_at(centre_of(marks.selection));
    // Handle 3 is the bottom-right corner. It must win over the selection it touches, or the crop
    // could be moved but not resized.
    te::view_tool* corner = rig.view.tool_at(centre_of(marks.handles[3]));
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(corner, nullptr);
    EXPECT_NE(inside, corner);
    EXPECT_EQ(rig.view.tool_at({marks.selection.right + 40, marks.selection.top + 40}), nullptr);
}

// The crop's size above the crop lies on the darkened surround or on the
// view's dark background (17, 17, 17): it is drawn light enough to read, at
// every font size (a large font's line is taller than the usual 20 pixels).
TEST(EditViewDrawing, TheCropSizeReadsOverTheDarkSurround)
{
    // The font size is global to the process, so it is set before the rig is built and put back to
    // -16 after the loop for the tests that follow.
    for (const int font_size : {-13, -16, -21}) {
        SCOPED_TRACE(font_size);
        ui::set_font_size(font_size);
        edit_rig rig;
        rig.edit_host.item = photo_item();
        rig.show();
        ASSERT_TRUE(rig.view.photo_loaded());
        render::canvas canvas;
        // The recording backend needs no graphics device; the test reads the batches that the
        // canvas collects between begin_paint and the checks.
        canvas.create_device(std::make_unique<render::recording_backend>(/*software=*/true), /*use_gpu=*/true);
        canvas.resize(400, 300);
        canvas.begin_paint(0);
        rig.view.render(canvas, nullptr);
        constexpr float background = 17 / 255.0f;
        int text_vertices = 0;
        for (const render::batch& b : canvas.batches()) {
            // Text can arrive as glyph batches or from the line atlas. Everything else, such as
            // the picture and the shading, is skipped since it may well be dark.
            if (b.shader != render::pixel_shader::glyph && !canvas.is_line_atlas(b.view.get()))
                continue;
            for (const render::vertex& v : b.vertices) {
                ++text_vertices;
                const float lightness = (v.r + v.g + v.b) / 3;
                // The background is 17 / 255, about 0.07, so the mean of the three channels has to
                // exceed about 0.57.
                EXPECT_GT(lightness - background, 0.5f) << "text colour " << v.r << ", " << v.g << ", " << v.b;
            }
        }
        // Without this the test would pass when no text was drawn at all, as the loop would have
        // nothing to check.
        EXPECT_GT(text_vertices, 0) << "the size label is drawn";
    }
    ui::set_font_size(-16);
}

TEST(EditViewTools, SelectionDragMovesTheCropWithoutResizing)
{
    edit_rig rig;
    rig.edit_host.item = photo_item();
    rig.show();
    // A crop of the middle of the 32 x 24 photo, shown again.
    rig.state.edits.quad = {{{{8, 6}, {24, 6}, {24, 18}, {8, 18}}}};
    // The quad was written straight into the state, so the marks still show the old crop until
    // they are laid out again.
    rig.view.update_marks();
    const pix::pointi start = centre_of(rig.view.marks().selection);
    te::view_tool* tool = rig.view.tool_at(start);
    ASSERT_NE(tool, nullptr);
    tool->begin(start, {});
    // Far beyond the picture on purpose: the crop has to stop at the right and bottom edges with
    // its 16 x 12 size kept, ending at 16 to 32 across and 12 to 24 down.
    tool->end({start.x + 5000, start.y + 5000}, {});
    const pix::rectd b = te::bounds_rectd(rig.state.edits.quad);
    EXPECT_NEAR(b.width, 16, 1e-6);
    EXPECT_NEAR(b.height, 12, 1e-6);
    EXPECT_NEAR(b.right(), 32, 1e-6);
    EXPECT_NEAR(b.bottom(), 24, 1e-6);

    // A cancel puts back the crop of the press.
    rig.view.update_marks();
    tool = rig.view.tool_at(centre_of(rig.view.marks().selection));
    const pix::quadd before = rig.state.edits.quad;
    tool->begin(centre_of(rig.view.marks().selection), {});
    // The crop now sits in the bottom-right corner, so it is dragged towards the top left, where
    // it has room to move. The other way it would be held at the edge and there would be no change
    // to cancel.
    tool->drag({0, 0});
    EXPECT_NE(rig.state.edits.quad, before);
    tool->cancel();
    EXPECT_EQ(rig.state.edits.quad, before);
}

TEST(EditViewTools, CornerDraggedPastTheOppositeCornerStopsOnePixelShort)
{
    edit_rig rig;
    rig.edit_host.item = photo_item();
    rig.show();
    // A copy, so the handle positions of the press stay as they were when the marks are laid out
    // again.
    const te::crop_marks marks = rig.view.marks();
    const pix::pointi start = centre_of(marks.handles[0]);  // top-left
    te::view_tool* tool = rig.view.tool_at(start);
    ASSERT_NE(tool, nullptr);
    tool->begin(start, {});
    tool->end({start.x + 3000, start.y + 3000}, {});
    rig.view.update_marks();
    // The crop shrank to at most one pixel of the old view (less where the
    // rounded pixel reaches past the picture), in the bottom-right corner.
    const pix::pointd size = rig.state.edits.quad.size();
    // View pixels per photo pixel with a 32 pixel allowance in each direction: 368 / 32 = 11.5 and
    // 268 / 24 = about 11.17. The smaller one fits both ways, so one view pixel is about 0.09 of a
    // photo pixel.
    const double old_scale = std::min((400.0 - 32) / 32, (300.0 - 32) / 24);
    EXPECT_GT(size.x, 0);
    EXPECT_GT(size.y, 0);
    EXPECT_LE(size.x * old_scale, 1 + 1e-9);
    EXPECT_LE(size.y * old_scale, 1 + 1e-9);
    const pix::rectd b = te::bounds_rectd(rig.state.edits.quad);
    EXPECT_NEAR(b.right(), 32, 1 / old_scale);
    EXPECT_NEAR(b.bottom(), 24, 1 / old_scale);
}

// Every render between two moves fits the view to the new crop; the drag
// still maps through the view of the press, so the corner follows the
// pointer instead of running ahead of it, and the picture is fitted to the
// crop once the button is released.
TEST(EditViewTools, DragFollowsThePointerThoughTheViewRendersBetweenMoves)
{
    for (const int corner : {3, 0}) {
        // Corner 3 is the bottom right and corner 0 the top left, so both drags shrink the crop by
        // 100 x 50 view pixels.
        const pix::pointi by = corner == 3 ? pix::pointi{-100, -50} : pix::pointi{100, 50};  // inwards
        edit_rig once;
        edit_rig steps;
        // Two equal editors: one makes the drag in a single step and gives the expected crop, the
        // other makes it in ten with the view refitted after each. Being set up alike, both have
        // the handle at the same start point.
        for (edit_rig* rig : {&once, &steps}) {
            rig->edit_host.item = photo_item();
            rig->show();
        }
        const pix::pointi start = centre_of(once.view.marks().handles[corner]);
        te::view_tool* tool = once.view.tool_at(start);
        ASSERT_NE(tool, nullptr);
        tool->begin(start, {});
        tool->end({start.x + by.x, start.y + by.y}, {});

        tool = steps.view.tool_at(start);
        ASSERT_NE(tool, nullptr);
        tool->begin(start, {});
        for (int k = 1; k <= 10; ++k) {
            // Multiplying before dividing keeps the steps exact: 100 * 3 / 10 is 30, whereas 3 /
            // 10 first would be 0. The tenth step lands on the end point.
            tool->drag({start.x + by.x * k / 10, start.y + by.y * k / 10});
            steps.view.update_marks();
        }
        // Copied before the release, while the view still keeps to the scale of the press; it is
        // what the pointer and the final fit are compared with.
        const pix::recti shown = steps.view.marks().selection;
        tool->end({start.x + by.x, start.y + by.y}, {});

        for (int i = 0; i < 4; ++i) {
            // Practically equal and not merely close: each move has to be measured from the press,
            // since rounding or scale errors added up over ten steps would show here.
            EXPECT_NEAR(steps.state.edits.quad.p[i].x, once.state.edits.quad.p[i].x, 1e-9) << corner;
            EXPECT_NEAR(steps.state.edits.quad.p[i].y, once.state.edits.quad.p[i].y, 1e-9) << corner;
        }
        const double scale = std::min((400.0 - 32) / 32, (300.0 - 32) / 24);
        const pix::pointd size = steps.state.edits.quad.size();
        // At about 11.17 pixels to one, 100 x 50 view pixels are about 8.96 x 4.48 photo pixels,
        // which leaves a crop of roughly 23.04 x 19.52. The tolerance covers the rounding of the
        // handle and pointer to whole pixels.
        EXPECT_NEAR(size.x, 32 - 100 / scale, 0.2) << corner;
        EXPECT_NEAR(size.y, 24 - 50 / scale, 0.2) << corner;
        const int edge = corner == 3 ? shown.right : shown.left;
        EXPECT_NEAR(edge, start.x + by.x, 9) << "the crop's corner stays near the pointer while dragged";

        // Released: the crop fills the view again.
        steps.view.update_marks();
        // By the same scale rule the selection grows from about 257 to about 316 pixels wide once
        // it is fitted anew.
        EXPECT_GT(steps.view.marks().selection.width(), shown.width());
    }
}

TEST(EditViewTurns, TwoAnticlockwiseTurnsThenResetGiveTheUprightWholePicture)
{
    edit_rig rig;
    rig.edit_host.item = photo_item();
    rig.show();
    rig.state.straighten = 7;
    rig.view.edits_changed();
    rig.view.turn(/*clockwise=*/false);
    rig.view.turn(/*clockwise=*/false);
    // Two quarter turns to the left make -180 degrees, and the 7 of the slider stay on top: -173.
    // Turning must not drop the straightening.
    EXPECT_NEAR(rig.state.edits.quad.angle_degrees(), -173, 1e-9);
    EXPECT_TRUE(rig.state.edits.has_changes({32, 24}));
    rig.view.reset_geometry();
    // Compared without a tolerance: the reset has to put back the whole upright quad itself, as
    // rotating the old one back could leave rounding errors that count as a change.
    EXPECT_EQ(rig.state.edits.quad, pix::quadd::of_size(32, 24));
    EXPECT_EQ(rig.state.straighten, 0);
    EXPECT_FALSE(rig.view.has_modifications());
}

// The flag tells the view that the slider is being dragged. The angle reaches the crop in degrees,
// and the grid goes away with the first call that has the flag off.
TEST(EditViewTurns, StraightenSliderShowsTheGridOnlyWhileDragged)
{
    edit_rig rig;
    rig.edit_host.item = photo_item();
    rig.show();
    rig.state.straighten = 3;
    rig.view.edits_changed(/*straightening=*/true);
    EXPECT_EQ(rig.host.grid_target, 150);
    EXPECT_NEAR(rig.state.edits.quad.angle_degrees(), 3, 1e-9);
    rig.view.edits_changed(false);
    EXPECT_EQ(rig.host.grid_target, 0);
}

TEST(EditViewPreview, SlidersAtZeroPostNothingAndClearThePreview)
{
    edit_rig rig;
    rig.edit_host.item = photo_item();
    rig.show();
    EXPECT_TRUE(rig.edit_host.jobs.empty());
    rig.state.contrast = 0.4;
    rig.view.edits_changed();
    // One job waits and has not run yet; the preview becomes valid only after run_all.
    ASSERT_EQ(rig.edit_host.jobs.size(), 1u);
    rig.edit_host.run_all();
    EXPECT_TRUE(rig.view.preview().preview().is_valid());
    rig.view.reset_colors();
    // A reset leaves no colour change to render, so the preview is dropped at once instead of
    // being replaced by a job that would render the unchanged picture.
    EXPECT_TRUE(rig.edit_host.jobs.empty());
    EXPECT_FALSE(rig.view.preview().preview().is_valid());
    EXPECT_EQ(rig.state.edits.contrast, 0);
}

}  // namespace

namespace edit_view_escape_test {

// Answers each pop-up of the editor with the next of `answers` (ids of
// ui/dialog_buttons.h); records the pop-ups shown.
class answering_loop final : public ui::modal_loop_i {
public:
    explicit answering_loop(std::vector<int> answers) : m_answers(std::move(answers)) {}
    // Returns at once instead of waiting for the event. The pop-up is found by its close event, so
    // another top-level window that is still alive is not answered by mistake.
    void run(platform::event& close_event) override
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* popup = dynamic_cast<ui::messge_popup*>(window);
            if (!popup || &popup->host().close_event() != &close_event)
                continue;
            // A question beyond the prepared answers gets Cancel and still counts, so a test sees
            // it in `asked`.
            const int answer = asked < static_cast<int>(m_answers.size()) ? m_answers[asked] : ui::id_cancel;
            ++asked;
            popup->host().command(answer, ui::command_clicked);
            return;
        }
        // Reached when no pop-up owns the event. It fails the test, since a silent return would
        // look like a question that was answered.
        ADD_FAILURE() << "a modal run without its pop-up";
    }
    int asked = 0;

private:
    std::vector<int> m_answers;
};

}  // namespace edit_view_escape_test

namespace {

TEST(EditViewKeys, EscapeWithDontSaveForgetsPictureChangesAndReturnsToTheGrid)
{
    edit_rig rig;
    rig.edit_host.item = photo_item();
    rig.show();
    rig.view.turn(true);
    rig.state.brightness = 0.3;
    rig.view.edits_changed();
    // id_abort is the "Don't save" answer. The photo was both turned and recoloured, so both kinds
    // of picture change have to be forgotten.
    edit_view_escape_test::answering_loop loop({ui::id_abort});
    {
        // The loop is installed for the key press alone; the scope must end before the loop object
        // goes away.
        const ui::modal_loop_scope installed(rig.edit_host.run_context, loop);
        EXPECT_TRUE(rig.view.on_key_down(platform::vk::escape, {}));
    }
    EXPECT_EQ(loop.asked, 1);
    EXPECT_EQ(rig.host.shown, te::view_mode::items);
    EXPECT_FALSE(rig.state.edits.has_changes({32, 24}));
}

// The item is the same empty one both times; only whether media is open decides if a press
// toggles.
TEST(EditViewMouse, PressTogglesOpenMediaOnly)
{
    edit_rig rig;
    rig.show();
    rig.view.on_mouse_down({10, 10}, {});
    EXPECT_EQ(rig.edit_host.toggles, 0);
    rig.edit_host.open = true;
    rig.view.on_mouse_down({10, 10}, {});
    EXPECT_EQ(rig.edit_host.toggles, 1);
}

}  // namespace

namespace edit_view_escape_test {

// The key counts as handled under either answer. Cancel keeps the typed title and the edit view,
// while "Don't save" reloads the photo's own title and leaves for the grid.
TEST(EditViewEscape, AnEditedPictureIsNeverLeftWithoutTheQuestion)
{
    const struct {
        const char* name;
        int answer;
        int view_after;
        const char* title_after;
    } cases[] = {
        {"CancelStaysWithTheEdit", ui::id_cancel, te::view_mode::edit, "Quay"},
        {"DontSaveForgetsAndLeaves", ui::id_abort, te::view_mode::items, "Old title"},  // the photo's own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit_rig rig;
        rig.edit_host.item = photo_item();
        rig.show();
        rig.state.title = "Quay";
        ASSERT_TRUE(rig.view.has_modifications());
        answering_loop loop({c.answer});
        {
            const ui::modal_loop_scope installed(rig.edit_host.run_context, loop);
            EXPECT_TRUE(rig.view.on_key_down(platform::vk::escape, {}));
        }
        EXPECT_EQ(loop.asked, 1) << "Escape asks";
        EXPECT_EQ(rig.host.shown, c.view_after);
        EXPECT_EQ(rig.state.title, c.title_after);
    }

    edit_rig untouched;
    untouched.edit_host.item = photo_item();
    untouched.show();
    // No answers are needed: a pop-up shown by mistake would still raise `asked` above zero.
    answering_loop never({});
    {
        const ui::modal_loop_scope installed(untouched.edit_host.run_context, never);
        untouched.view.cancel();
    }
    EXPECT_EQ(never.asked, 0) << "nothing changed: nothing to ask";
    EXPECT_EQ(untouched.host.shown, te::view_mode::items);
}

}  // namespace edit_view_escape_test

namespace edit_view_save_test {

// Runs the editor's jobs while its busy pop-up waits; notes the message of
// every other pop-up (its help or label text) and closes it.
class saving_loop final : public ui::modal_loop_i {
public:
    // Only a reference is kept, so the host has to outlive the loop.
    explicit saving_loop(queued_host& host) : m_host(host) {}
    void run(platform::event& close_event) override
    {
        // Jobs queued by the editor run here, on the test's own thread, so a save is finished
        // before its pop-up is looked for. With an empty queue this does nothing.
        m_host.run_all();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* popup = dynamic_cast<ui::messge_popup*>(window);
            if (!popup || &popup->host().close_event() != &close_event)
                continue;
            for (const auto& control : popup->host().controls()) {
                // The text may sit in either kind of control, and each one found adds an entry, so
                // the count in `shown` covers messages and not just pop-ups.
                if (const auto help = std::dynamic_pointer_cast<ui::Help>(control))
                    shown.push_back(help->text());
                else if (const auto label = std::dynamic_pointer_cast<ui::Label>(control))
                    shown.push_back(label->text());
            }
            popup->host().close_dialog();
        }
    }
    std::vector<std::string> shown;

private:
    queued_host& m_host;
};

// Each destination fails for another reason, and the error returned, the errno in it and the
// message on screen have to agree.
TEST(EditViewSave, ADestinationThatCannotTakeTheSaveGivesTheCauseTheUserSaw)
{
    const struct {
        const char* name;
        const char* destination;  // in the test's folder, which holds the file "plain" and the folder "taken.jpg"
        int error;
    } cases[] = {
        {"InvalidName", "a|b.jpg", EINVAL},
        {"FolderIsAFile", "plain/photo.jpg", ENOTDIR},
        {"NameIsAFolder", "taken.jpg", EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::temp_folder folder;
        folder.write("plain", "a file");
        // Writing a file below it makes "taken.jpg" a folder, so the name looks like a picture but
        // cannot be written as one.
        folder.write("taken.jpg/x", "");
        edit_rig rig;
        rig.edit_host.item = photo_item();
        rig.edit_host.message_format = "%s: %s";
        rig.show();
        rig.state.title = "Quay";
        saving_loop loop(rig.edit_host);
        const te::file_path destination(folder / c.destination);
        // Starts as a success so that the assertion below fails unless the attempt itself reports
        // an error.
        platform::result<void> saved = platform::result<void>::success();
        {
            const ui::modal_loop_scope installed(rig.edit_host.run_context, loop);
            const platform::result<te::file_path> checked = rig.view.check_destination(destination);
            // A destination refused by the check is never passed to save; its error is carried
            // over instead. The test holds whichever of the two steps finds the cause.
            saved = checked ? rig.view.save(*checked) : platform::result<void>::failure(checked);
        }
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().error, c.error) << saved.text();
        // One message only: the user is told once, and the assertion also protects the shown[0]
        // below.
        ASSERT_EQ(loop.shown.size(), 1u);
        EXPECT_NE(loop.shown[0].find(saved.text()), std::string::npos)
            << "the user saw the cause: " << loop.shown[0] << " / " << saved.text();
        // The file standing in the way of the folder must keep its content after the refused save.
        EXPECT_EQ(test_support::read_file(folder / "plain"), "a file");
    }
}

}  // namespace edit_view_save_test
