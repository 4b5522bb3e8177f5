// tests/ui/folder_entry_test.cpp: the folder entry of the copy and move
// dialogs with a fake browsing state whose queues the test runs by hand.
// The suggestions on a temporary tree: recent folders first and once,
// names and paths, sub-folders of a typed folder from a listing, the
// 12-line cap, stale listings dropped. The entry and its list: typing,
// keys, clicks, the wheel and the thumb.
#include "render/resource_cache.h"
#include "support/temp_folder.h"
#include "ui/control_host.h"
#include "ui/folder_auto_complete.h"
#include "ui/search_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <deque>

namespace {

// Holds back what a search would do in the background: the source puts its reports on one queue
// and its folder readings on the other, and nothing moves until a test runs a queue. A typed
// folder takes three steps: the report of the known folders, the reading, then the report that the
// reading queued. Between two steps a test can type something else, which is how stale answers are
// made. The later tests put the same source behind a search_control in a host and send key, mouse
// and wheel events to it.
class fake_places final : public ui::folder_places_i {
public:
    std::vector<std::string> roots;
    std::vector<std::string> indexed;
    bool hidden = false;
    std::deque<std::function<void()>> ui_tasks;
    std::deque<std::function<void()>> listings;

    std::vector<std::string> root_folders() override { return roots; }
    // Each folder of `indexed`, counted as often as it is listed.
    std::unordered_map<std::string, int> indexed_item_folders() override
    {
        std::unordered_map<std::string, int> counts;
        for (const std::string& folder : indexed)
            ++counts[folder];
        return counts;
    }
    bool show_hidden() override { return hidden; }
    void queue_ui(std::function<void()> task) override { ui_tasks.push_back(std::move(task)); }
    void queue_listing(std::function<void()> task) override { listings.push_back(std::move(task)); }

    // Runs until the queue is empty, so a task that adds to the same queue is followed by what it
    // added. Tasks put on the other queue stay there until that queue is run.
    static void run(std::deque<std::function<void()>>& queue)
    {
        while (!queue.empty()) {
            // The task leaves the queue before it is called, so a task that runs this queue again
            // does not meet itself.
            auto task = std::move(queue.front());
            queue.pop_front();
            task();
        }
    }
};

// Takes only the visible text of each line, in order, so that a test compares whole paths at once
// and checks scores and matched parts separately.
std::vector<std::string> shown(const ui::folder_auto_complete& source)
{
    std::vector<std::string> out;
    for (const te::text_parts& line : source.results())
        out.push_back(line.visible_text());
    return out;
}

TEST(FolderAutoComplete, NothingTypedOffersRecentFoldersFirstAndOnce)
{
    fake_places places;
    // "/home/u" stands here twice and "/media/card" is also a recent folder; each must come out as
    // one line.
    places.roots = {"/home/u", "/media/card", "/home/u"};
    auto source = std::make_shared<ui::folder_auto_complete>(places,
                                                             std::vector<std::string>{"/a", "/b", "/media/card", "/b", "/B"});
    source->prepare();
    int calls = 0;
    source->search("", [&] { ++calls; });
    EXPECT_EQ(calls, 0) << "the answer comes through the queue";
    fake_places::run(places.ui_tasks);
    EXPECT_EQ(calls, 1);
    // The recent folders are given oldest first, so "/B" leads. The repeated "/b" comes once,
    // after "/media/card", at the place of its earlier entry.
    EXPECT_EQ(shown(*source), (std::vector<std::string>{"/B", "/media/card", "/b", "/a", "/home/u"}))
        << "most recent first, a recent root once, then the roots by how often they were found; "
           "names differing only in case are two folders";
}

TEST(FolderAutoComplete, NamesMatchTheLastElementAndOneLetterItsStart)
{
    fake_places places;
    places.roots = {"/"};
    // "/home/u/Pictures" is listed twice and so counts 2, which puts it before "My Pictures" with
    // 1. The folder ending in "2019" has the typed name only in the middle of its path and must
    // not match.
    places.indexed = {"/home/u/Pictures", "/home/u/Pictures", "/home/u/My Pictures", "/home/u/pets", "/photos/trip",
                      "/home/u/Pictures/2019"};
    auto source = std::make_shared<ui::folder_auto_complete>(places, std::vector<std::string>{});
    source->prepare();
    // The results are read without running the queue: the lines are ready when search returns, and
    // only the report is queued.
    source->search("Pictures", [] {});
    EXPECT_EQ(shown(*source), (std::vector<std::string>{"/home/u/Pictures", "/home/u/My Pictures"}));
    const te::text_parts& best = source->results().front();
    EXPECT_EQ(best.score, 2) << "one per indexed item";
    EXPECT_EQ(best.parts.front().text, "/home/u/") << "the path before the name stays plain";
    EXPECT_EQ(best.parts[1].kind, te::text_part::matched);

    source->search("p", [] {});
    // "My Pictures" and "trip" contain a p but begin with another letter, so they stay out.
    EXPECT_EQ(shown(*source), (std::vector<std::string>{"/home/u/Pictures", "/home/u/pets"}))
        << "a one-letter name matches first letters only, in any case";
    source->search("/", [] {});
    source->search("t", [] {});
    // "Pictures" and "pets" have a t inside; only "trip" begins with one.
    EXPECT_EQ(shown(*source), (std::vector<std::string>{"/photos/trip"}));
}

TEST(FolderAutoComplete, ATypedFolderOffersItsSubFoldersFromAListing)
{
    test_support::temp_folder tree;
    tree.write("photos/2019/a.jpg", "a");
    tree.write("photos/2020/b.jpg", "b");
    tree.write("photos/.cache/c", "c");
    fake_places places;
    // The index knows 2019 but not 2020, so 2020 can come only from reading the disk. "other" is
    // known but lies outside the typed folder.
    places.indexed = {tree / "photos", tree / "photos/2019", tree / "other"};
    auto source = std::make_shared<ui::folder_auto_complete>(places, std::vector<std::string>{});
    source->prepare();
    int calls = 0;
    source->search(tree / "photos/", [&] { ++calls; });
    fake_places::run(places.ui_tasks);
    EXPECT_EQ(shown(*source), (std::vector<std::string>{tree / "photos/2019"})) << "the known folders at once";
    // The order matters: the reading has to run first, because it is what puts the second report
    // on the ui queue.
    fake_places::run(places.listings);
    fake_places::run(places.ui_tasks);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(shown(*source), (std::vector<std::string>{tree / "photos/2019", tree / "photos/2020"}))
        << "the sub-folders 10 up, the folder itself not (its path lacks the '/'), hidden ones left out";
    // 2019 has 1 from the index and 10 as a listed sub-folder, 11 in all. 2020 has no count from
    // the index and therefore comes second.
    EXPECT_EQ(source->results().front().score, 11);

    source->search(tree / "photos", [] {});
    fake_places::run(places.listings);
    fake_places::run(places.ui_tasks);
    EXPECT_EQ(shown(*source).front(), tree / "photos/2019");
    // The three lines are 2019, 2020 and "photos" itself, with the listed sub-folders still ahead.
    EXPECT_EQ(shown(*source).size(), 3U) << "without the '/' the folder itself is offered too";
}

TEST(FolderAutoComplete, AStaleListingIsDropped)
{
    test_support::temp_folder tree;
    tree.write("photos/2019/a.jpg", "a");
    fake_places places;
    auto source = std::make_shared<ui::folder_auto_complete>(places, std::vector<std::string>{});
    source->prepare();
    source->search(tree / "photos/", [] {});
    // The text changes while the reading of "photos/" is still waiting in its queue. "x" matches
    // no folder, so a line in the results could come only from the old reading.
    source->search("x", [] {});
    fake_places::run(places.listings);
    fake_places::run(places.ui_tasks);
    EXPECT_TRUE(shown(*source).empty()) << "the listing of a text typed over is not shown";

    // "gone" was never created, so the reading meets a folder that does not exist; it must end
    // quietly and leave the list empty.
    source->search(tree / "gone/", [] {});
    fake_places::run(places.listings);
    fake_places::run(places.ui_tasks);
    EXPECT_TRUE(shown(*source).empty()) << "a vanished folder adds nothing";
}

TEST(FolderAutoComplete, AListingTypedOverBeforeAWorkerTookItIsNotMade)
{
    const test_support::temp_folder tree;
    fake_places places;
    auto source = std::make_shared<ui::folder_auto_complete>(places, std::vector<std::string>{});
    source->prepare();
    source->search(tree.path() + "/", [] {});
    source->search("x", [] {});
    // Only the first text names a folder to read, hence one reading for two searches. The counts
    // are asserted because the last check compares against them.
    ASSERT_EQ(places.listings.size(), 1U);
    ASSERT_EQ(places.ui_tasks.size(), 2U) << "the two searches' reports";
    fake_places::run(places.listings);
    EXPECT_EQ(places.ui_tasks.size(), 2U) << "no listing was made, so no answer comes";
}

TEST(FolderAutoComplete, AtMostTwelveLinesBestFirst)
{
    fake_places places;
    // Folder i is listed i % 3 + 1 times: album0 once, album1 twice, album2 three times. Six
    // folders score 3 and seven score 2, so twelve lines hold all the threes and six of the twos,
    // and the last line scores 2.
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k <= i % 3; ++k)
            places.indexed.push_back("/p/album" + std::to_string(i));
    auto source = std::make_shared<ui::folder_auto_complete>(places, std::vector<std::string>{});
    source->prepare();
    source->search("album", [] {});
    ASSERT_EQ(source->results().size(), ui::max_folder_lines);
    EXPECT_EQ(source->results().front().score, 3);
    // Text order puts "album11" before "album2", since '1' sorts before '2'.
    EXPECT_EQ(shown(*source).front(), "/p/album11") << "equal scores in text order";
    EXPECT_EQ(source->results().back().score, 2);
}

// A host with a folder entry over twelve indexed folders named a0..a11.
struct entry_fixture {
    fake_places places;
    ui::control_host host;
    std::string value;
    std::shared_ptr<ui::search_control> entry;

    // The queue is run once at the end so that what showing the entry queued is out of the way. A
    // test that later finds ui_tasks empty or full is then looking at its own doing.
    entry_fixture()
    {
        for (int i = 0; i < 12; ++i)
            places.indexed.push_back("/p/a" + std::to_string(i));
        auto source = std::make_shared<ui::folder_auto_complete>(places, std::vector<std::string>{});
        entry = std::make_shared<ui::search_control>(host, value, source);
        host.show_controls({entry}, 400);
        fake_places::run(places.ui_tasks);
    }

    ui::list_window& list() { return *entry->list(); }

    // Goes through the host's key handling, not straight to the edit; the result says whether the
    // key was taken.
    bool key(int code)
    {
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier);
        return host.dispatch_key(down);
    }

    // The point is in the list's own coordinates. A move event names no button of its own, only
    // those held down, so a drag passes the held button in `buttons` and a release passes none.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent event(type, at, list().mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(&list(), &event);
    }
};

TEST(SearchControl, TypingSearchesAndChoosingALineDoesNot)
{
    entry_fixture f;
    EXPECT_TRUE(f.list().lines().empty()) << "nothing typed, no recent folders, no roots";
    f.entry->edit()->setText("a1");
    EXPECT_EQ(f.value, "a1");
    fake_places::run(f.places.ui_tasks);
    ASSERT_EQ(f.list().lines().size(), 3U) << "a1, a10, a11";
    EXPECT_EQ(f.list().scroll_offset(), 0);

    EXPECT_TRUE(f.key(Qt::Key_Down));
    EXPECT_EQ(f.list().selected(), 0);
    EXPECT_EQ(f.value, "/p/a1") << "the chosen folder fills the edit and the bound text";
    // Filling the edit changes its text just as typing does. A search from that change would
    // replace the lines the user is stepping through.
    EXPECT_TRUE(f.places.ui_tasks.empty()) << "choosing starts no search";
    EXPECT_EQ(f.entry->edit()->selectedText(), "/p/a1");
}

TEST(SearchControl, ArrowKeysWrapAndAreTakenOnAnEmptyList)
{
    entry_fixture f;
    EXPECT_TRUE(f.key(Qt::Key_Down)) << "taken although the list is empty";
    EXPECT_EQ(f.list().selected(), -1);
    EXPECT_FALSE(f.key(Qt::Key_Left));

    f.entry->edit()->setText("a");
    fake_places::run(f.places.ui_tasks);
    // Read from the list, so the wrap checks hold for whatever number of lines is shown.
    const int last = static_cast<int>(f.list().lines().size()) - 1;
    EXPECT_TRUE(f.key(Qt::Key_Up));
    EXPECT_EQ(f.list().selected(), last) << "Up with nothing selected takes the last line";
    EXPECT_TRUE(f.key(Qt::Key_Down));
    EXPECT_EQ(f.list().selected(), 0) << "Down on the last line wraps to the first";
    EXPECT_TRUE(f.key(Qt::Key_Up));
    EXPECT_EQ(f.list().selected(), last);
}

TEST(SearchControl, ClicksSelectAndADoubleClickConfirms)
{
    entry_fixture f;
    f.entry->edit()->setText("a");
    fake_places::run(f.places.ui_tasks);
    const pix::recti second = f.list().line_bounds()[1];
    // Two pixels below the top edge, clear of the edge that this line shares with the one above.
    f.mouse(QEvent::MouseButtonPress, QPoint(20, second.top + 2));
    EXPECT_EQ(f.list().selected(), 1);
    EXPECT_EQ(f.list().find_item(QPoint(20, second.top)), 0) << "a shared edge belongs to the upper line";

    // The list is made far taller than its lines, so that y = 1900 lies in empty space.
    f.list().resize(f.list().width(), 2000);
    f.mouse(QEvent::MouseButtonPress, QPoint(20, 1900));
    EXPECT_EQ(f.list().selected(), -1) << "a click below the lines clears the selection";
    f.mouse(QEvent::MouseButtonDblClick, QPoint(20, 1900));
    EXPECT_EQ(f.host.result(), ui::id_ok) << "a double click anywhere confirms";
}

TEST(SearchControl, WheelAndThumbScrollWithinTheContent)
{
    entry_fixture f;
    f.entry->edit()->setText("a");
    fake_places::run(f.places.ui_tasks);
    ui::list_window& list = f.list();
    const int content = list.content_height();
    // A third of the content's height leaves two thirds to scroll, enough for the notch and the
    // drag.
    list.resize(list.width(), content / 3);
    // An angle of 120 is one notch of an ordinary wheel; the minus sign turns it toward the user,
    // which scrolls down.
    QWheelEvent notch(QPointF(20, 20), list.mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&list, &notch);
    EXPECT_EQ(list.scroll_offset(), 60) << "60 pixels a notch";
    list.scroll_to(0);

    const int strip_x = list.width() - 10;
    f.mouse(QEvent::MouseButtonPress, QPoint(strip_x, 10));
    // The drag is measured from the press at y = 10, so the thumb moves by exactly half the list's
    // height. The tolerance of 2 below takes up whole-number rounding.
    f.mouse(QEvent::MouseMove, QPoint(strip_x, 10 + list.height() / 2), Qt::LeftButton);
    EXPECT_NEAR(list.scroll_offset(), content / 2, 2) << "half the list's height scrolls half the content";
    f.mouse(QEvent::MouseMove, QPoint(strip_x, 10 + 5 * list.height()), Qt::LeftButton);
    EXPECT_EQ(list.scroll_offset(), content - list.height()) << "no further than the end";
    // Ends the drag, so that the wheel check below starts with no button held.
    f.mouse(QEvent::MouseButtonRelease, QPoint(strip_x, 10), Qt::NoButton);

    list.resize(list.width(), content + 50);
    list.scroll_to(0);
    QApplication::sendEvent(&list, &notch);
    EXPECT_EQ(list.scroll_offset(), 0) << "nothing to scroll when every line fits";
}

}  // namespace
