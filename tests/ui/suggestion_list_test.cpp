// tests/ui/suggestion_list_test.cpp: the auto-complete list over a source
// that takes its chosen lines itself (as places and programs do): the first
// line of new results is selected and handed over, the dialog's OK button
// is enabled exactly while a line is selected, the source decides which
// clicks confirm the dialog, and the lit line follows the wheel.
#include "render/resource_cache.h"
#include "ui/control_host.h"
#include "ui/dialog_buttons.h"
#include "ui/search_control.h"
#include "ui/suggestion_source.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

namespace {

// Finds the lines the test sets; reports when the test delivers. A double
// click on a line confirms, as in the place list.
class handing_source final : public ui::suggestion_source_i {
public:
    std::vector<te::text_parts> next;
    std::vector<std::string> chosen;
    std::vector<std::pair<std::string, bool>> clicks;  // line ("" for none), double
    std::vector<std::function<void()>> pending;

    void search(const std::string&, std::function<void()> done) override
    {
        m_results = next;
        pending.push_back(std::move(done));
    }
    const std::vector<te::text_parts>& results() const override { return m_results; }
    int preferred_lines() const override { return 10; }
    bool fills_edit() const override { return false; }
    void line_chosen(const te::text_parts& line) override { chosen.push_back(line.visible_text()); }
    bool line_clicked(const te::text_parts* line, bool double_click) override
    {
        clicks.emplace_back(line ? line->visible_text() : "", double_click);
        return double_click && line;
    }

    void deliver()
    {
        auto now = std::move(pending);
        pending.clear();
        for (auto& done : now)
            done();
    }

private:
    std::vector<te::text_parts> m_results;
};

std::vector<te::text_parts> places(int count)
{
    std::vector<te::text_parts> lines;
    for (int i = 0; i < count; ++i) {
        te::text_parts line;
        line.parts = te::text_parts::make_plain("Place " + std::to_string(i));
        lines.push_back(line);
    }
    return lines;
}

struct place_dialog {
    ui::control_host host;
    std::string value = "typed";
    std::shared_ptr<handing_source> source = std::make_shared<handing_source>();
    std::shared_ptr<ui::search_control> entry = std::make_shared<ui::search_control>(host, value, source);
    std::shared_ptr<ui::OkCancel> buttons = std::make_shared<ui::OkCancel>(host, "&OK");

    place_dialog()
    {
        host.resize(400, 700);
        host.show_controls({entry, buttons}, 400);
    }
    // Reports never delivered hold the entry, which holds the source.
    ~place_dialog() { source->pending.clear(); }

    ui::list_window& list() { return *entry->list(); }
    bool ok_enabled() { return buttons->ok_button()->isEnabled(); }
    void find(int count)
    {
        source->next = places(count);
        entry->edit()->setText(entry->edit()->text() + "x");
        source->deliver();
    }
    void click(QEvent::Type type, int line)
    {
        const int pitch = ui::get_font_height(0) + 4;
        const QPoint at(20, 4 + line * pitch + pitch / 2);
        QMouseEvent event(type, at, list().mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&list(), &event);
    }
};

TEST(SuggestionList, ResultsSelectTheFirstLineAndOkFollowsTheSelection)
{
    place_dialog dialog;
    EXPECT_EQ(dialog.list().preferred_height(), 10 * (ui::get_font_height(0) + 4) + 8) << "ten lines asked";
    dialog.source->deliver();
    EXPECT_FALSE(dialog.ok_enabled()) << "no lines: nothing to confirm";

    dialog.find(3);
    EXPECT_EQ(dialog.list().selected(), 0);
    EXPECT_TRUE(dialog.ok_enabled());
    EXPECT_EQ(dialog.source->chosen, (std::vector<std::string>{"Place 0"}));
    EXPECT_EQ(dialog.value, "typedx") << "the entry keeps what was typed";

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(dialog.host.dispatch_key(down));
    EXPECT_EQ(dialog.source->chosen.back(), "Place 1");

    dialog.click(QEvent::MouseButtonPress, 8);
    EXPECT_EQ(dialog.list().selected(), -1) << "a click below the lines clears the selection";
    EXPECT_EQ(dialog.source->clicks.back(), (std::pair<std::string, bool>{"", false}))
        << "and the source hears of it";

    dialog.find(0);
    EXPECT_EQ(dialog.list().selected(), -1);
    EXPECT_FALSE(dialog.ok_enabled());
}

TEST(SuggestionList, TheSourceDecidesWhichDoubleClickConfirms)
{
    place_dialog dialog;
    dialog.find(3);
    dialog.click(QEvent::MouseButtonDblClick, 8);
    EXPECT_EQ(dialog.host.result(), ui::result_open) << "a double click on no line does not confirm";
    dialog.click(QEvent::MouseButtonDblClick, 2);
    EXPECT_EQ(dialog.source->chosen.back(), "Place 2");
    EXPECT_EQ(dialog.host.result(), ui::id_ok);
}

// The wheel moves the lines under a resting pointer: the line lit is the
// one the pointer is on now, not the one it was on before the scroll.
TEST(SuggestionList, AfterTheWheelTheLineUnderThePointerIsLit)
{
    place_dialog dialog;
    dialog.find(40);
    ui::list_window& list = dialog.list();
    ASSERT_GT(list.content_height(), list.height()) << "the list scrolls";
    const int pitch = ui::get_font_height(0) + 4;
    const QPoint at(20, 4 + 2 * pitch + pitch / 2);
    QMouseEvent move(QEvent::MouseMove, at, list.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &move);
    ASSERT_EQ(list.hover(), 2);

    for (int notch = 1; notch <= 3; ++notch) {
        QWheelEvent wheel(at, list.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&list, &wheel);
        ASSERT_GT(list.scroll_offset(), 0);
        EXPECT_EQ(list.hover(), list.find_item(at)) << "after " << notch << " notches";
    }
    EXPECT_NE(list.hover(), 2);
}

}  // namespace
