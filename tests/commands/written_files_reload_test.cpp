// A command that rewrites the shown photos asks for the list again as soon
// as its run is over, so a turn or a new date shows at once, not after the
// folder watch's delay of some seconds.
#include "browsing/browsing_fixture.h"
#include "commands/command.h"
#include "commands/command_registration.h"
#include "file_commands_fixture.h"
#include "media/codecs.h"
#include "metadata/property_key.h"
#include "render/command_ids.h"
#include "shell/media_display.h"
#include "support/jpeg_bytes.h"
#include "support/oriented_jpeg.h"
#include "support/temp_folder.h"
#include "views/texture_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace written_files_reload_test {

// Runs `command` on the file selected in `world`: OK on its dialog when it
// has one, the run's workers run while its progress shows.
void run_command(browsing_test::browsing& world, int command)
{
    int runs = 0;
    file_commands_test::scripted_loop loop([&](ui::messge_popup&) {
        if (++runs == 1 && command != te::command_id::rotate_clockwise)
            return ui::id_ok;  // the dialog
        while (!world.async.workers.empty())
            world.async.run_worker(0);
        world.async.run_ui();
        return 0;
    });
    const auto made = te::make_command(command, 'I');
    EXPECT_TRUE(made->enabled(world.state));
    {
        const ui::modal_loop_scope installed(world.context, loop);
        made->invoke(world.state);
    }
}

// Runs `command` on the one listed and selected file `path`; gives the
// number of list loads asked for while the command ran.
std::size_t reloads_during(int command, const std::string& path)
{
    browsing_test::browsing world;
    file_commands_test::show_and_select(world, {}, {file_commands_test::listed_file_item(path)}, {0});
    world.async.answer_flag_reads();
    const std::size_t before = world.async.flag_reads.size();
    run_command(world, command);
    return world.async.flag_reads.size() - before;
}

TEST(WrittenFiles, ATurnReloadsTheListOnceThePhotoIsWritten)
{
    test_support::temp_folder dir;
    test_support::write_bytes(dir / "portrait.jpg", test_support::oriented_jpeg(96, 64, 6));
    EXPECT_EQ(reloads_during(te::command_id::rotate_clockwise, dir / "portrait.jpg"), 1u);
    pix::codecs codecs;
    prop::set properties;
    const auto picture = codecs.load_image(te::file_path(dir / "portrait.jpg"), properties);
    ASSERT_TRUE(picture) << picture.text();
    EXPECT_EQ(codecs.shown_size(*picture), (pix::sizei{96, 64})) << "seen 64 x 96, turned a quarter";
}

// The shown photo is loaded again as soon as the turn is written, by the
// file's own orientation: it does not wait for the list read again (its
// flags, query and result), which may take a while on a busy machine.
TEST(WrittenFiles, ATurnLoadsTheShownPhotoAgainBeforeTheListIsReadAgain)
{
    test_support::temp_folder dir;
    test_support::write_bytes(dir / "portrait.jpg", test_support::oriented_jpeg(96, 64, 6));
    browsing_test::browsing world;
    file_commands_test::show_and_select(world, {}, {file_commands_test::listed_file_item(dir / "portrait.jpg")}, {0});
    world.async.answer_flag_reads();
    world.state.playback().update_display();
    ASSERT_EQ(world.state.media().elements().size(), 1u);
    world.state.media().elements().front()->set_layout_rect(world.state.playback().services(), {0, 0, 640, 960});
    world.async.run_all();
    ASSERT_EQ(world.state.media().elements().front()->orientation, 6) << "the photo as loaded";

    run_command(world, te::command_id::rotate_clockwise);
    ASSERT_FALSE(world.async.flag_reads.empty()) << "the list is to be read again";
    while (!world.async.workers.empty())
        world.async.run_worker(0);
    world.async.run_ui();
    ASSERT_EQ(world.state.media().elements().size(), 1u);
    const te::blob& shown = world.state.media().elements().front()->picture.bytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.data()), shown.size()),
              test_support::read_file(dir / "portrait.jpg"))
        << "the turned file is shown";
    EXPECT_FALSE(world.async.flag_reads.empty()) << "before the list was read again";
}

TEST(WrittenFiles, AMetadataEditReloadsTheListOnceTheFileIsWritten)
{
    test_support::temp_folder dir;
    std::ofstream(dir / "a.nef") << "raw";
    EXPECT_EQ(reloads_during(te::command_id::batch_edit, dir / "a.nef"), 1u);
}

}  // namespace written_files_reload_test
