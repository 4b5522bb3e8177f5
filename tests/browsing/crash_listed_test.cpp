// A file on the crash list (it made an earlier run crash while it was read)
// is decoded by no road of the display while it is listed: the side panel
// and viewer keep its thumbnail, the player does not open it, hover and
// scrubber previews leave it alone, the editor does not take it; the panel
// says why. The same files off the list are opened as ever.
#include "browsing_fixture.h"

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "views/texture_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace crash_listed_test {

using browsing_test::playing_state;

class CrashListed : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test_support::temp_folder();
        const auto video = test_support::run_program({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                      "testsrc2=s=160x120:r=30:d=1", "-c:v", "mpeg4",
                                                      *s_folder / "clip.avi"});
        ASSERT_EQ(video.status, 0) << video.text;
        const auto photo =
            test_support::run_program({"convert", "-size", "800x600", "xc:red", *s_folder / "photo.jpg"});
        ASSERT_EQ(photo.status, 0) << photo.text;
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    // Shows `name` alone in the list, selected, on a run whose crash list
    // holds it when `listed`; runs what the selection posts.
    static std::shared_ptr<te::file_item> show(playing_state& p, const char* name, bool listed)
    {
        const std::string list = *s_folder / (std::string("list-") + name + ".txt");
        std::ofstream(list) << (listed ? (*s_folder / name) : std::string()) << "\n";
        p.context.crash_files.load(te::file_path(list));
        const auto item = browsing_test::make_file(name, s_folder->path());
        p.show({item});
        return item;
    }

    static test_support::temp_folder* s_folder;
};

test_support::temp_folder* CrashListed::s_folder = nullptr;

TEST_F(CrashListed, AListedVideoIsNotOpenedPreviewedOrEditedAndThePanelSaysWhy)
{
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "not listed");
        playing_state p;
        p.options.auto_play = 0;
        const auto item = show(p, "clip.avi", listed);
        EXPECT_EQ(p.player.session() == nullptr, listed) << "the player opened the file";
        EXPECT_EQ(p.state.media().info().error == te::media_playback::crash_listed_text, listed);
        EXPECT_EQ(p.state.can_edit_selection(), !listed);

        p.queues.previews.clear();
        p.state.playback().grab_hover_preview(item, 40, 100);
        EXPECT_EQ(p.queues.previews.empty(), listed) << "a hover preview decodes the file";
    }
}

TEST_F(CrashListed, AListedPhotoKeepsItsThumbnailInTheLargeViewAndIsNotEdited)
{
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "not listed");
        playing_state p;
        show(p, "photo.jpg", listed);
        ASSERT_FALSE(p.state.media().elements().empty());
        const auto& element = p.state.media().elements().front();
        p.async.workers.clear();
        // Laid out far larger than its thumbnail, as the viewer and full
        // screen lay it out: the full picture is due.
        element->set_layout_rect(p.state.playback().services(), {0, 0, 1600, 1000});
        EXPECT_EQ(p.async.workers.empty(), listed) << "the file's full picture was asked for";
        EXPECT_EQ(p.state.media().info().error == te::media_playback::crash_listed_text, listed);
        EXPECT_EQ(p.state.can_edit_selection(), !listed);
    }
}

}  // namespace crash_listed_test
