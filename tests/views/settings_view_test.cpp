// tests/views/settings_view_test.cpp: the settings page: its sections and
// links, controls that write the settings at once, the index description
// following the row count within one timer tick, the maintenance steps on
// the database thread, and what leaving the page sets off.
#include "views/settings_view.h"

#include "settings_fixtures.h"
#include "ui/choices.h"
#include "ui/composite_inputs.h"
#include "ui/control_host.h"
#include "ui/label.h"
#include "ui/sliders.h"
#include "ui/title.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>
#include <algorithm>

#include <string>
#include <thread>
#include <vector>

namespace settings_view_test {

// Runs a real settings view against in-memory services and checks both what the page shows and
// what it asks of them. The rig declares the host, window and services before the view, because
// the view is built from them and has to be destroyed first. A test sets up the services,
// activates the page, then clicks controls, fires the timer or calls a maintenance step, and reads
// the outcome from the services or the view's texts. Database tasks run on worker threads of the
// fake, so a test can tell them from its own thread.
struct page_rig {
    te::null_view_host host;
    QWidget window;
    settings_test::fake_services services;
    te::settings_view view{host, &window, services, te::product_site{}, [](const std::string&) {}};

    page_rig()
    {
        window.resize(1000, 700);
        window.show();
    }
    // Kept out of the constructor so that a test can change the services' values, row count or
    // error count before the page reads them. The bounds match the window's size.
    void activate() { view.activate({0, 0, 1000, 700}); }

    // The check box whose text begins with `text`.
    QAbstractButton* check(const std::string& text)
    {
        // This searches buttons of every kind on the page and takes the first match, so the text
        // passed in must be distinctive. A null result means no such button, which the sync folder
        // test uses to prove that a switch is absent.
        for (QAbstractButton* box : view.page()->findChildren<QAbstractButton*>())
            if (box->text().toStdString().rfind(text, 0) == 0)
                return box;
        return nullptr;
    }
};

std::vector<std::string> link_titles(te::settings_view& view)
{
    std::vector<std::string> out;
    for (const auto& link : view.navigation_links())
        out.push_back(link.first);
    return out;
}

TEST(SettingsView, SectionsBecomeLinksAndMissingSyncFoldersOfferNoSwitch)
{
    page_rig rig;
    rig.activate();
    EXPECT_EQ(link_titles(rig.view),
              (std::vector<std::string>{"Favorite tags", "Favorite folders and searches", "Application", "When saving",
                                        "Updates", "System", "Indexing local files", "Indexing internet files",
                                        "Index Maintenance", "Help"}));
    EXPECT_NE(rig.check("Local DropBox Folder"), nullptr);
    EXPECT_NE(rig.check("Local GoogleDrive Folder"), nullptr);
    // The fake's set of sync folders holds only Dropbox and Google Drive, so this is the one of
    // the three that gets no switch.
    EXPECT_EQ(rig.check("Local OneDrive Folder"), nullptr) << "no local OneDrive folder in the fixture";

    // Activating again after leaving must reuse or replace the sections; appending them would give
    // 20 links instead of 10.
    rig.view.deactivate();
    rig.activate();
    EXPECT_EQ(link_titles(rig.view).size(), 10u) << "a second activation adds no links";
}

// The texts of the labels in `controls` and under their headings.
void collect_labels(const ui::control_list& controls, std::vector<std::string>& out)
{
    // A section's controls are the children of its title, not entries of the page's own list, so
    // the walk has to descend into each title to reach their labels.
    for (const auto& control : controls) {
        if (const auto* label = dynamic_cast<const ui::Label*>(control.get()))
            out.push_back(label->text());
        else if (const auto* title = dynamic_cast<const ui::Title*>(control.get()))
            collect_labels(title->children, out);
    }
}

// The custom locations take volume labels too (a removable drive is indexed
// wherever it is mounted): the page says so under the pickers.
TEST(SettingsView, TheLocationsHelpNamesDeviceLabels)
{
    page_rig rig;
    rig.activate();
    std::vector<std::string> labels;
    collect_labels(rig.view.page()->controls(), labels);
    // Only the beginning of a label is compared, so the help text may go on after the quoted
    // words.
    const auto starts = [&](const std::string& lead) {
        return std::any_of(labels.begin(), labels.end(),
                           [&](const std::string& text) { return text.rfind(lead, 0) == 0; });
    };
    EXPECT_TRUE(starts("Local locations can either be drives, folders or device labels. Labels can be useful for "
                       "removable or network devices"));
}

TEST(SettingsView, ControlsWriteTheSettingsAtOnce)
{
    page_rig rig;
    // Set before activation, because the third picker is expected to open with this text.
    rig.services.values.index_paths[2] = "/srv/photos";
    rig.activate();
    const ui::control_host& page = *rig.view.page();

    QAbstractButton* hidden = rig.check("Show hidden files");
    QAbstractButton* crash = rig.check("Help make Tessavorin better");
    QAbstractButton* vaapi = rig.check("Use hardware video decoding");
    ASSERT_TRUE(hidden && crash && vaapi);
    EXPECT_FALSE(crash->isChecked()) << "crash reports are off until the user agrees";
    hidden->click();
    EXPECT_TRUE(rig.services.values.hidden);
    vaapi->click();
    // The check box for hardware decoding is stored in the field use_d3d11va, also where the
    // page's label speaks of video decoding in general.
    EXPECT_TRUE(rig.services.values.use_d3d11va);

    // The JPEG quality slider (the second of the page) and the third
    // custom location.
    ASSERT_EQ(page.findChildren<QSlider*>().size(), 2);
    std::shared_ptr<ui::Slider> quality;
    std::shared_ptr<ui::folder_picker> third;
    int pickers = 0;
    // The pickers and sliders are reached through the control tree instead of findChildren, since
    // the test needs the control objects and their order on the page.
    for (const auto& top : page.controls())
        if (auto section = std::dynamic_pointer_cast<ui::Title>(top))
            for (const auto& child : section->children) {
                if (auto slider = std::dynamic_pointer_cast<ui::Slider>(child))
                    quality = slider;  // the last one
                // The count goes up only when the cast succeeds, so the pickers found see 0, 1 and
                // 2, and the one that sees 2 belongs to index_paths[2].
                if (auto picker = std::dynamic_pointer_cast<ui::folder_picker>(child); picker && pickers++ == 2)
                    third = picker;
            }
    ASSERT_TRUE(quality && third);
    quality->trackbar()->setValue(75);
    EXPECT_EQ(rig.services.values.quality, 75);
    EXPECT_EQ(third->window()->text().toStdString(), "/srv/photos");
    // The leading minus is part of the setting's text and must arrive unchanged.
    third->window()->setText(QStringLiteral("-/srv/photos/private"));
    EXPECT_EQ(rig.services.values.index_paths[2], "-/srv/photos/private");
    // The fake replaces its whole set of values on each write, so the hidden flag set by the first
    // click would be lost if a later write left it out.
    EXPECT_TRUE(rig.services.values.hidden) << "each write carries every value the page holds";
}

TEST(SettingsView, TheIndexDescriptionFollowsTheRowCountWithinOneTick)
{
    page_rig rig;
    rig.services.rows = 12;
    rig.activate();
    // The fixture's 4096 bytes are shown as 4kb.
    EXPECT_NE(rig.view.index_text().find("contains 12 items (4kb)"), std::string::npos) << rig.view.index_text();

    // The size alone changing rewrites nothing; a new row count does.
    rig.services.bytes = 2 << 20;
    rig.view.on_timer();
    EXPECT_NE(rig.view.index_text().find("12 items (4kb)"), std::string::npos);
    rig.services.rows = 13;
    rig.view.on_timer();
    // The new row count triggers a rewrite that also picks up the size changed earlier: 2 << 20 is
    // 2097152 bytes, shown as 2mb.
    EXPECT_NE(rig.view.index_text().find("13 items (2mb)"), std::string::npos) << rig.view.index_text();
}

TEST(SettingsView, MaintenanceRunsOnTheDatabaseThreadAndResetClearsTheErrorNote)
{
    page_rig rig;
    // The error is counted before activation so that the first maintenance text already carries
    // the note.
    rig.services.db.count_error();
    rig.activate();
    const std::string note = "Resetting the index is recommended.";
    EXPECT_NE(rig.view.maintenance_text().find(note), std::string::npos);

    rig.view.optimize();
    // The results are read straight after the call, so the test relies on optimize() returning
    // only when its database task is finished.
    EXPECT_EQ(rig.services.database_tasks, 1);
    EXPECT_NE(rig.services.database_thread_seen, std::this_thread::get_id());
    EXPECT_TRUE(rig.services.db.is_open()) << "closed and opened again";
    EXPECT_EQ(rig.services.indexing_requests, 1);
    EXPECT_NE(rig.view.maintenance_text().find(note), std::string::npos) << "optimize keeps the error count";

    rig.view.reset_database();
    EXPECT_EQ(rig.services.database_tasks, 2);
    EXPECT_NE(rig.services.database_thread_seen, std::this_thread::get_id());
    EXPECT_TRUE(rig.services.db.is_open());
    // Unlike optimizing, a reset brings the error count back to zero, and the note goes with it.
    EXPECT_EQ(rig.services.db.errors(), 0);
    EXPECT_EQ(rig.view.maintenance_text().find(note), std::string::npos) << rig.view.maintenance_text();
    EXPECT_EQ(rig.services.indexing_requests, 2);
}

// The first argument is the error count and the second tells whether indexing runs. Two errors
// give the advice when idle and none while indexing; zero errors give none.
TEST(SettingsView, TheErrorNoteWaitsWhileIndexingRuns)
{
    EXPECT_EQ(te::maintenance_description(0, false).find("recommended"), std::string::npos);
    EXPECT_NE(te::maintenance_description(2, false).find("recommended"), std::string::npos);
    EXPECT_EQ(te::maintenance_description(2, true).find("recommended"), std::string::npos);
}

TEST(SettingsView, LeavingThePageAlwaysReopensAndAsksForIndexing)
{
    page_rig rig;
    rig.activate();
    rig.view.deactivate();
    EXPECT_FALSE(rig.view.page()->isVisible());
    // The fake counts the calls, so a value of 1 also rules out leaving twice. The zero writes
    // show that values are written on a change, not on the way out.
    EXPECT_EQ(rig.services.left, 1);
    EXPECT_EQ(rig.services.indexing_requests, 1);
    EXPECT_EQ(rig.services.writes, 0) << "nothing was changed";
}

}  // namespace settings_view_test
