// tests/shell/search_box_test.cpp: the search box as a widget (offscreen)
// over its real suggestion source and a fake browsing state: focusing
// selects the text and shows the suggestions for nothing typed; typing
// asks again; Up, Down, Enter and Escape; a click on a line goes there; an
// answer without lines hides the list; leaving the box closes it.
#include "shell/search_edit.h"

#include "catalogue/item_index_state.h"
#include "catalogue/search.h"
#include "shell/search_auto_complete.h"
#include "support/temp_folder.h"
#include "ui/list_window.h"
#include "ui/spell_check.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// The browsing state as the suggestions see it: fixed roots, an empty
// index, workers that run at once and a user-interface queue the test runs.
class fake_places final : public te::search_places_i {
public:
    te::folder_weights roots;
    std::deque<std::function<void()>> ui_tasks;
    texts went_to;
    te::search_t current;
    int root_calls = 0;
    te::spell_checker spelling_checker;  // the system's dictionary, loaded if asked

    te::folder_weights root_folders() override
    {
        ++root_calls;
        return roots;
    }
    const te::item_index_state& index() override { return m_index; }
    std::string home_folder() override { return "/home/ann"; }
    bool show_hidden() override { return false; }
    int this_year() override { return 2026; }
    te::spell_checker& spelling() override { return spelling_checker; }
    void queue_ui(std::function<void()> task) override { ui_tasks.push_back(std::move(task)); }
    void queue_async(std::function<void()> task) override { task(); }
    const te::search_t& current_search() override { return current; }
    bool navigate(const te::search_t& target) override
    {
        went_to.push_back(target.text());
        current = target;
        return true;
    }
    bool open_file(const te::file_path& file) override
    {
        opened.push_back(file.str());
        return true;
    }
    texts opened;

    // Runs the user-interface tasks, those they queue too.
    void run_ui()
    {
        while (!ui_tasks.empty()) {
            auto task = std::move(ui_tasks.front());
            ui_tasks.pop_front();
            task();
        }
    }

private:
    te::app_context m_context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state m_index{m_context};
};

struct SearchBox : testing::Test {
    test_support::temp_folder home;
    fake_places places;
    std::shared_ptr<te::search_auto_complete> source = std::make_shared<te::search_auto_complete>(places);
    QWidget frame;
    QWidget* view = new QWidget(&frame);
    te::search_edit* box = nullptr;
    std::string current_text = "/home/ann/Pictures";

    SearchBox()
    {
        for (int i = 0; i < 5; ++i) {
            std::filesystem::create_directories(folder(i));
            places.roots[te::folder_path(folder(i))] = 10 - i;
        }
        view->setFocusPolicy(Qt::StrongFocus);
        view->setGeometry(0, 60, 600, 400);
        te::search_box_hooks hooks;
        hooks.focus_view = [this] { view->setFocus(); };
        hooks.current_text = [this] { return current_text; };
        box = new te::search_edit(frame, source, hooks);
        box->setGeometry(20, 8, 500, 34);
        frame.resize(640, 480);
        frame.show();
        frame.activateWindow();
        box->show_search_text(current_text);
    }
    ~SearchBox() override { places.ui_tasks.clear(); }

    // The root folder `i` (weighted 10 - i), which exists.
    std::string folder(int i) const { return home / ("Folder " + std::to_string(i)); }

    void focus_box()
    {
        box->setFocus();
        QApplication::processEvents();  // the focus arrives
        QApplication::processEvents();  // what it posted runs
        places.run_ui();
    }
    void type(const std::string& text)
    {
        box->setText(QString::fromStdString(text));
        places.run_ui();
    }
    void press(Qt::Key key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box, &event);
        places.run_ui();
    }
    texts shown_lines() const
    {
        texts out;
        if (box->list())
            for (const te::text_parts& line : box->list()->lines())
                out.push_back(line.visible_text());
        return out;
    }
};

TEST_F(SearchBox, FocusSelectsAllAndShowsTheListForNothingTyped)
{
    EXPECT_EQ(box->list(), nullptr) << "no list before the focus";
    focus_box();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText().toStdString(), current_text);
    ASSERT_NE(box->list(), nullptr);
    EXPECT_TRUE(box->list()->isVisible());
    EXPECT_EQ(box->list()->parentWidget(), &frame) << "a child of the main window, not a window of its own";
    EXPECT_EQ(shown_lines(), (texts{folder(0), folder(1), folder(2), folder(3), folder(4)}));
    const pix::recti r = box->list_rect();
    EXPECT_EQ(box->list()->geometry(), QRect(28, 42, 484, box->list()->content_height() + 4))
        << "8 in from the box's sides, under it, as tall as its lines";
    EXPECT_EQ(r.left, 28);
    EXPECT_EQ(places.root_calls, 1);

    view->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(box->list(), nullptr) << "leaving the box closes the list";
    EXPECT_TRUE(source->results().empty());
}

TEST_F(SearchBox, UpWithNothingSelectedPicksTheLastLineAndStepsWrap)
{
    focus_box();
    press(Qt::Key_Up);
    EXPECT_EQ(box->list()->selected(), 4);
    EXPECT_EQ(box->text().toStdString(), folder(4)) << "the line is written into the box";
    EXPECT_EQ(shown_lines().size(), 5u) << "written by the list: no new search";
    press(Qt::Key_Down);
    EXPECT_EQ(box->list()->selected(), 0) << "down from the last wraps to the first";
    press(Qt::Key_Up);
    EXPECT_EQ(box->list()->selected(), 4) << "up from the first wraps to the last";

    press(Qt::Key_Return);
    EXPECT_EQ(places.went_to, (texts{folder(4)}));
    EXPECT_TRUE(view->hasFocus()) << "Enter hands the focus to the view";
}

TEST_F(SearchBox, EnterWithNothingSelectedGoesToTheTypedText)
{
    focus_box();
    type("#beach 2019");
    ASSERT_NE(box->list(), nullptr);
    EXPECT_EQ(box->list()->selected(), -1);
    press(Qt::Key_Enter);
    EXPECT_EQ(places.went_to, (texts{"#beach 2019"}));
}

TEST_F(SearchBox, EnterOnAFilesPathOpensItsFolderAtTheFile)
{
    // A file's path is no search: it led to a text search that found
    // nothing. Folders and words still navigate.
    const std::string photo = folder(1) + "/rot8.jpg";
    std::ofstream(photo) << "x";
    focus_box();
    type("  " + photo + " ");
    press(Qt::Key_Enter);
    EXPECT_EQ(places.opened, (texts{photo}));
    EXPECT_TRUE(places.went_to.empty());

    for (const std::string& text : {folder(2), folder(1) + "/missing.jpg", std::string("rot8.jpg")})
        EXPECT_TRUE(source->go_to(text)) << text;
    EXPECT_EQ(places.opened.size(), 1u);
    EXPECT_EQ(places.went_to.size(), 3u);
}

TEST_F(SearchBox, EscapeClosesTheListAndRestoresTheText)
{
    focus_box();
    type("something else");
    press(Qt::Key_Escape);
    EXPECT_TRUE(places.went_to.empty());
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(box->text().toStdString(), current_text);
    EXPECT_EQ(box->list(), nullptr);
}

TEST_F(SearchBox, AnAnswerWithNoLinesHidesTheList)
{
    places.roots.clear();
    focus_box();
    ASSERT_NE(box->list(), nullptr);
    EXPECT_TRUE(shown_lines().empty());
    EXPECT_FALSE(box->list()->isVisible()) << "no empty list is shown";
}

// A click on a line goes there and, as Enter, hands the keys back to the
// view: the list closes instead of staying open over the grid.
TEST_F(SearchBox, AClickOnALineGoesThereAndClosesTheList)
{
    focus_box();
    ui::list_window& list = *box->list();
    const QPoint at(20, list.line_bounds()[2].top + 3);
    QMouseEvent press_event(QEvent::MouseButtonPress, at, list.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(&list, &press_event);
    places.run_ui();
    QApplication::processEvents();
    EXPECT_EQ(places.went_to, (texts{folder(2)}));
    EXPECT_TRUE(view->hasFocus()) << "the keys go back to the view";
    EXPECT_EQ(box->list(), nullptr) << "the list is closed";
}

// The list is a child of the main window, whose edge cuts it: in a small
// window (640 x 420) it ends at the window's bottom and scrolls the lines
// below; a window with room keeps it as tall as its lines.
TEST_F(SearchBox, TheListEndsAtTheWindowsBottomAndScrollsTheRest)
{
    for (int i = 5; i < 30; ++i) {
        std::filesystem::create_directories(folder(i));
        places.roots[te::folder_path(folder(i))] = 1;
    }
    frame.resize(640, 420);
    focus_box();
    ASSERT_NE(box->list(), nullptr);
    const ui::list_window& list = *box->list();
    ASSERT_GT(list.content_height() + 4, 420 - 42) << "the lines would not fit";
    EXPECT_EQ(list.geometry(), QRect(28, 42, 484, 420 - 42)) << "from under the box down to the window's edge";
    box->list()->move_selection(-1);  // Up: the last line
    EXPECT_EQ(list.scroll_offset(), list.line_bounds().back().bottom - list.height())
        << "the last line scrolled into view";

    view->setFocus();
    QApplication::processEvents();
    frame.resize(640, 2000);
    focus_box();
    EXPECT_EQ(box->list()->height(), box->list()->content_height() + 4) << "room for every line";
}

TEST_F(SearchBox, TextShownByTheProgramStartsNoSearch)
{
    focus_box();
    const std::size_t calls = places.root_calls;
    view->setFocus();
    QApplication::processEvents();
    box->show_search_text("#sea");
    places.run_ui();
    EXPECT_EQ(box->text().toStdString(), "#sea");
    EXPECT_EQ(box->list(), nullptr);
    EXPECT_EQ(static_cast<std::size_t>(places.root_calls), calls);
}

}  // namespace

namespace {

// A path typed up to part of a sub-folder's name offers the sub-folders
// whose names begin so, though none of them was ever visited.
TEST_F(SearchBox, APathEndingInPartOfANameOffersTheSubFoldersItBegins)
{
    const std::filesystem::path pictures = home / "Pictures";
    for (const char* sub : {"summer", "Snow", "trips"})
        std::filesystem::create_directories(pictures / sub);
    focus_box();
    type((pictures / "s").string());
    const texts lines = shown_lines();
    const auto shown = [&](const std::filesystem::path& path) {
        return std::find(lines.begin(), lines.end(), path.string()) != lines.end();
    };
    EXPECT_TRUE(shown(pictures / "summer"));
    EXPECT_TRUE(shown(pictures / "Snow")) << "names compare without regard to case";
    EXPECT_FALSE(shown(pictures / "trips"));

    type(pictures.string() + "/");
    const texts all = shown_lines();
    EXPECT_NE(std::find(all.begin(), all.end(), (pictures / "trips").string()), all.end())
        << "the whole folder still lists every sub-folder";
}

}  // namespace
