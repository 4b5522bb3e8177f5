// tests/ui/input_controls_test.cpp: the text entries, choices, sliders and
// the rating bar in a dialog host, driven offscreen: what typing, clicking
// and dragging store in the bound values, and where the widgets go.
#include "render/colors.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/theme_colors.h"
#include "ui/choices.h"
#include "ui/control_host.h"
#include "ui/number_text.h"
#include "ui/rating_bar.h"
#include "ui/rating_stars.h"
#include "ui/sliders.h"
#include "ui/spell_check.h"
#include "ui/spell_edit.h"
#include "ui/text_entries.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTimeEdit>

#include <climits>

namespace {

// Types `text` into `target` key by key, as a user would.
void type_text(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 and only the text is set, which is what Qt's text widgets insert. The
        // event goes straight to the widget, so it needs neither the focus nor a visible window.
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &down);
    }
}

// Sends a key code without text, for keys that act rather than write, such as Enter and Tab.
void press_key(QWidget* target, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
}

TEST(NumberText, ReadsTheLeadingNumberAndSaturates)
{
    // The cases cover blanks and a sign before the number, texts without digits, which give 0, and
    // numbers beyond the range of int, which stop at its ends. A leading zero does not mean octal:
    // "0042" is 42.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"12ab", 12}, {"  -7", -7}, {"+3", 3}, {"x", 0}, {"", 0}, {"-", 0},
                 {"2147483647", INT_MAX}, {"99999999999", INT_MAX}, {"-2147483648", INT_MIN},
                 {"-99999999999", INT_MIN}, {"0042", 42}};
    for (const auto& c : cases)
        EXPECT_EQ(ui::leading_int(c.text), c.value) << c.text;
}

TEST(TextEntries, EditStoresEveryKeystrokeAndKeepsTheLabelColumn)
{
    ui::control_host host;
    std::string plain = "x", labelled;
    auto edit = std::make_shared<ui::Edit>(host, plain);
    auto with_label = std::make_shared<ui::Edit>(host, "Name", labelled);
    host.show_controls({edit, with_label}, 400);

    // Puts the cursor at the end without selecting anything, so that the "y" is added to the "x"
    // and does not replace it.
    edit->window()->end(false);
    type_text(edit->window(), "y");
    EXPECT_EQ(plain, "xy");
    type_text(edit->window(), QStringLiteral("é"));
    EXPECT_EQ(plain, "xy\xC3\xA9") << "UTF-8 in the bound string";

    EXPECT_EQ(edit->window()->geometry(), ui::to_qrect(edit->bounds())) << "no label, no column";
    const pix::recti b = with_label->bounds();
    // The label takes the first 100 pixels of the bounds and the widget gets the rest.
    EXPECT_EQ(with_label->window()->geometry(), QRect(b.left + 100, b.top, b.width() - 100, b.height()));

    plain = "from the caller";
    // The bound value is a plain string that cannot announce a change, so a caller who writes to
    // it has to call refresh to see it in the widget.
    edit->refresh();
    EXPECT_EQ(edit->window()->text(), "from the caller");
}

TEST(TextEntries, WidthsAreClampedAndHeightsFollowTheFont)
{
    te::spell_checker spelling;
    ui::control_host host;
    const ui::measure_context context;
    std::string text;
    int number = 0;
    double real = 0;
    // The height expected of every one-line control, worked out from the font because fonts differ
    // between machines.
    const int line = ui::get_font_height(0) + 8;
    const struct {
        const char* name;
        std::shared_ptr<ui::control_base> control;
        int offered, width, height;
    } cases[] = {
        {"EditNarrow", std::make_shared<ui::Edit>(host, text), 150, 200, line},
        {"EditWide", std::make_shared<ui::Edit>(host, text), 800, 500, line},
        {"NumEdit", std::make_shared<ui::NumEdit>(host, "", number), 800, 500, line},
        {"Password", std::make_shared<ui::Password>(host, "Password", text), 100, 200, line},
        {"MultiLine", std::make_shared<ui::MultiLineEdit>(host, spelling, text, 80, false), 900, 500, 80},
        {"Slider", std::make_shared<ui::Slider>(host, number, 1, 100), 120, 200, line},
        {"LogSliderTakesAll", std::make_shared<ui::log_slider>(host, "Darks", real, -1, 1), 900, 900, line},
        {"RatingBarTakesAll", std::make_shared<ui::rating_bar>(host, "Rating", number), 700, 700, line},
    };
    // Most controls keep their width between 200 and 500: an offer of 150 gives 200 and one of 800
    // gives 500. The two marked TakesAll use whatever they are offered. The multi-line box takes
    // its height from its constructor, not from the font.
    for (const auto& c : cases)
        EXPECT_EQ(c.control->measure(context, c.offered), (pix::sizei{c.width, c.height})) << c.name;
}

TEST(TextEntries, NumberBoxesRefuseTextAndStoreOnlyTheirOwnValue)
{
    ui::control_host host;
    int number = 7;
    int pair[2] = {3, 12};
    auto num = std::make_shared<ui::NumEdit>(host, "Count", number);
    // Both boxes write into this array, box one into element 0 and box two into element 1.
    auto track = std::make_shared<ui::NumPairEdit>(host, "Track", std::span<int, 2>(pair));
    host.show_controls({num, track}, 400);

    num->window()->end(false);
    type_text(num->window(), "a");
    EXPECT_EQ(num->window()->text(), "7") << "letters are not typed";
    // The cursor still stands after the 7, so typing 5 makes 75.
    type_text(num->window(), "5");
    EXPECT_EQ(number, 75);
    // setText goes past the filter that refuses typed letters, so this is the way to bring a text
    // without a number to the storing code.
    num->window()->setText("oops");
    EXPECT_EQ(number, 0) << "a text without a number stores 0";
    number = -5;
    num->refresh();
    EXPECT_EQ(num->window()->text(), "-5") << "a negative value still shows its sign";

    // Selecting all first makes the typing replace the old number. After each box is changed both
    // elements are checked, so a box that wrote to its neighbour would show.
    track->second()->selectAll();
    type_text(track->second(), "14");
    EXPECT_EQ(pair[0], 3);
    EXPECT_EQ(pair[1], 14);
    track->first()->selectAll();
    type_text(track->first(), "4");
    EXPECT_EQ(pair[0], 4);
    EXPECT_EQ(pair[1], 14);

    // The boxes start at 100 and 200 from the left of the bounds, both 60 wide whatever the width
    // of the control.
    const pix::recti b = track->bounds();
    EXPECT_EQ(track->first()->geometry().left(), b.left + 100);
    EXPECT_EQ(track->first()->geometry().width(), 60);
    EXPECT_EQ(track->second()->geometry().left(), b.left + 200);
    EXPECT_EQ(track->second()->geometry().width(), 60);
}

TEST(TextEntries, PasswordKeepsItsSecretInTheWidgetAndTheBoundTextOnly)
{
    ui::control_host host;
    std::string secret, labelled;
    auto bare = std::make_shared<ui::Password>(host, "", secret);
    auto password = std::make_shared<ui::Password>(host, "Password", labelled);
    host.show_controls({bare, password}, 400);

    type_text(bare->window(), "s3cret");
    EXPECT_EQ(secret, "s3cret");
    EXPECT_EQ(bare->window()->echoMode(), QLineEdit::Password);
    EXPECT_NE(bare->window()->displayText(), "s3cret");
    EXPECT_TRUE(bare->window()->inputMethodHints() & Qt::ImhSensitiveData);
    EXPECT_EQ(bare->window()->geometry().left(), bare->bounds().left) << "no label column";
    EXPECT_EQ(password->window()->geometry().left(), password->bounds().left + 100);

    // A QPointer becomes null when its widget is destroyed. `bare` still holds the control here,
    // so the null shows that emptying the host destroyed the widget, not that the control itself
    // went away.
    QPointer<QLineEdit> widget = bare->window();
    host.set_controls({});
    EXPECT_TRUE(widget.isNull());
    EXPECT_EQ(secret, "s3cret") << "closing the dialog keeps what was typed";
}

TEST(TextEntries, MultiLineEditInsertsWordsAndFollowsTyping)
{
    te::spell_checker spelling;
    ui::control_host host;
    std::string tags;
    auto field = std::make_shared<ui::MultiLineEdit>(host, spelling, tags, 80, false);
    host.show_controls({field}, 400);
    EXPECT_EQ(field->window()->objectName(), "TSVR_SPELLEDIT");

    field->insert_word("holiday");
    EXPECT_EQ(tags, "holiday") << "no blank before the first word";
    field->insert_word("national park");
    EXPECT_EQ(tags, "holiday \"national park\"") << "a word with a blank is quoted";
    QTextCursor cursor = field->window()->textCursor();
    // Positions 0 to 7 cover "holiday" and not the blank after it, so the blank before the quoted
    // words stays as it is.
    cursor.setPosition(0);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    field->window()->setTextCursor(cursor);
    field->insert_word("camping");
    EXPECT_EQ(tags, "camping \"national park\"") << "the selection is replaced";

    press_key(field->window(), Qt::Key_Return);
    EXPECT_EQ(tags, "camping \"national park\"") << "Enter belongs to the dialog";
    std::string notes = "a";
    auto lines = std::make_shared<ui::MultiLineEdit>(host, spelling, notes, 110, true);
    // Same widget type, but the last constructor argument is now true: Enter goes into the text.
    // With false, as above, the text stays unchanged.
    host.show_controls({lines}, 400);
    lines->window()->moveCursor(QTextCursor::End);
    press_key(lines->window(), Qt::Key_Return);
    EXPECT_EQ(notes, "a\n") << "a field that wants Enter takes the line break";
}

// Whatever takes the focus inside the host, by Tab or a click, is scrolled
// into view, an edit as much as a button, so that typing never goes to a
// field out of sight; Tab back up scrolls up again.
TEST(TextEntries, AFieldTakingTheFocusIsScrolledIntoView)
{
    te::spell_checker spelling;
    ui::control_host host;
    std::vector<std::string> values(8);
    std::string notes;
    ui::control_list controls;
    for (std::string& value : values)
        controls.push_back(std::make_shared<ui::Edit>(host, "Title", value));
    auto multi = std::make_shared<ui::MultiLineEdit>(host, spelling, notes, 110, true);
    // Four edits stand before the box and four after it, which gives the Tab loop below a known
    // distance to go.
    controls.insert(controls.begin() + 4, multi);
    // A page of 200 is too low for nine controls, so there is something to scroll. The assertions
    // further down make sure of it, since without scrolling the test would prove nothing.
    host.resize(420, 200);
    host.show();
    host.activateWindow();
    host.show_controls(controls, 420);
    QApplication::processEvents();
    ASSERT_GT(host.content_height(), host.page_height());
    ASSERT_EQ(host.scroll_offset(), 0);

    // A widget's geometry is relative to its parent, so it changes as the host scrolls. QRect's
    // bottom() is the last row inside the rectangle, hence less than the page height and not equal
    // to it.
    const auto shown_whole = [&host](const QWidget* w) {
        return w->geometry().top() >= 0 && w->geometry().bottom() < host.page_height();
    };
    QWidget* last = std::static_pointer_cast<ui::Edit>(controls.back())->window();
    ASSERT_FALSE(shown_whole(last));
    last->setFocus(Qt::MouseFocusReason);
    // Lets Qt deliver the events that the focus change has left waiting before the scroll position
    // is read.
    QApplication::processEvents();
    ASSERT_TRUE(last->hasFocus());
    EXPECT_GT(host.scroll_offset(), 0);
    EXPECT_TRUE(shown_whole(last)) << "an edit below the page";

    QWidget* first = std::static_pointer_cast<ui::Edit>(controls.front())->window();
    // Kept to compare against: going back to the first edit has to make the offset smaller than it
    // was for the last.
    const int scrolled = host.scroll_offset();
    first->setFocus(Qt::BacktabFocusReason);
    QApplication::processEvents();
    EXPECT_LT(host.scroll_offset(), scrolled);
    EXPECT_TRUE(shown_whole(first)) << "an edit above the page";

    // From the first edit four Tabs pass three edits and reach the box. The limit also ends the
    // loop if the focus goes somewhere else, and the assertion after it then fails.
    for (int tab = 0; tab < 4 && !multi->window()->hasFocus(); ++tab) {
        // The key goes to whichever widget has the focus now, so it is asked for again on each
        // round.
        press_key(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    ASSERT_TRUE(multi->window()->hasFocus()) << "Tab reaches the multi-line box";
    EXPECT_TRUE(shown_whole(multi->window())) << "a multi-line box reached by Tab";
}

// The first input takes the focus with its whole text selected, so typing
// replaces it: a multi-line box as much as a one-line edit.
TEST(TextEntries, TheFirstInputTakesTheFocusWithItsTextSelected)
{
    te::spell_checker spelling;
    // Each round builds its own host and text, so the second starts with no focus or selection
    // left over from the first.
    for (const bool multi_line : {false, true}) {
        SCOPED_TRACE(multi_line);
        ui::control_host host;
        std::string text = "old words";
        ui::control_list controls;
        QWidget* window = nullptr;
        if (multi_line) {
            auto field = std::make_shared<ui::MultiLineEdit>(host, spelling, text, 80, true);
            window = field->window();
            controls.push_back(field);
        } else {
            auto field = std::make_shared<ui::Edit>(host, "Title", text);
            window = field->window();
            controls.push_back(field);
        }
        host.resize(420, 300);
        host.show();
        host.activateWindow();
        host.show_controls(controls, 420);
        QApplication::processEvents();
        ASSERT_TRUE(window->hasFocus());
        // The cursor and the selection are left untouched on purpose: without the selection made
        // by the host, "new" would be added to "old words" instead of replacing it.
        type_text(window, "new");
        EXPECT_EQ(text, "new") << "the typing replaced the selected text";
    }
}

TEST(Choices, ComboStoresTheTextNeverAnIndex)
{
    ui::control_host host;
    std::string genre = "Jazz";
    auto combo = std::make_shared<ui::Combo>(host, "Genre", genre, std::vector<std::string>{"Blues", "Rock"});
    host.show_controls({combo}, 400);
    // "Jazz" is not among the offered entries and is shown all the same, because the bound text
    // counts and not a place in the list.
    EXPECT_EQ(combo->window()->currentText(), "Jazz");

    // Indexes start at 0, so 1 is "Rock".
    combo->window()->setCurrentIndex(1);
    EXPECT_EQ(genre, "Rock");
    combo->window()->lineEdit()->selectAll();
    type_text(combo->window()->lineEdit(), "Soul");
    EXPECT_EQ(genre, "Soul");
    EXPECT_EQ(combo->window()->geometry().left(), combo->bounds().left + 100);
}

TEST(Choices, DateShowsBlankForNoDateAndStoresTheCombination)
{
    ui::control_host host;
    te::date_t created;
    auto date = std::make_shared<ui::Date>(host, "Created", created);
    host.show_controls({date}, 400);
    EXPECT_TRUE(date->date_window()->text().trimmed().isEmpty());
    EXPECT_TRUE(date->time_window()->text().trimmed().isEmpty());
    // Filling the widgets must not count as an edit, or merely opening the dialog would give the
    // item a date.
    EXPECT_EQ(created, te::date_t()) << "showing the blank stores nothing";

    date->date_window()->setDate(QDate(2019, 7, 14));
    date->time_window()->setTime(QTime(10, 30, 5));
    // from_civil returns an optional. Comparing with it directly also fails if the civil date was
    // refused, since an empty optional equals no date.
    EXPECT_EQ(created, te::date_t::from_civil({2019, 7, 14, 10, 30, 5, 0}));
    EXPECT_FALSE(date->time_window()->text().trimmed().isEmpty());

    // The value is changed behind the widgets' backs, so refresh has to bring both of them up to
    // date, the time as well as the day.
    created = *te::date_t::from_civil({2001, 2, 3, 0, 0, 0, 0});
    date->refresh();
    EXPECT_EQ(date->date_window()->date(), QDate(2001, 2, 3));
    EXPECT_EQ(date->time_window()->time(), QTime(0, 0));
    EXPECT_FALSE(date->time_window()->text().trimmed().isEmpty()) << "midnight is a time, not a blank";
    EXPECT_EQ(created, te::date_t::from_civil({2001, 2, 3, 0, 0, 0, 0}));

    // The date value counts in steps of 100 nanoseconds, 10'000'000 to the second, so this adds
    // 366 days. The ULL keeps the product, about 3.2e14, from overflowing a 32-bit int.
    const auto next_year = te::date_t(te::date_t::now().value() + 366ULL * 24 * 3600 * 10'000'000).to_civil();
    created = *te::date_t::from_civil({next_year->year, next_year->month, next_year->day, 9, 0, 0, 0});
    date->refresh();
    EXPECT_EQ(date->date_window()->date(), QDate(next_year->year, next_year->month, next_year->day))
        << "a date after today is shown, not the blank";
    // The first of January of both years counts as blank even with a time of 12:00, so it is the
    // day that decides.
    for (const int year : {1970, 1904}) {
        created = *te::date_t::from_civil({year, 1, 1, 12, 0, 0, 0});
        date->refresh();
        EXPECT_TRUE(date->date_window()->text().trimmed().isEmpty()) << year << " stands for no date";
    }

    const pix::recti b = date->bounds();
    // What is left beside the label of 100 is halved, and both widgets stay 4 away from the
    // middle, a gap of 8 between them.
    const int middle = (b.left + 100 + b.right) / 2;
    EXPECT_EQ(date->date_window()->geometry(), QRect(b.left + 100, b.top, middle - 4 - b.left - 100, b.height()));
    EXPECT_EQ(date->time_window()->geometry().left(), middle + 4);
}

TEST(Choices, CheckEnablesItsNestedControlWhileChecked)
{
    ui::control_host host;
    bool on = false;
    std::string folder;
    auto check = std::make_shared<ui::Check>(host, "From a selected folder", on);
    auto nested = std::make_shared<ui::Edit>(host, folder);
    // Set before the host shows the check: only the check is handed to the host, and the nested
    // edit is bound through it.
    check->nested = nested;
    host.show_controls({check}, 400);
    EXPECT_FALSE(nested->window()->isEnabled()) << "disabled from the moment it is bound";

    check->window()->click();
    EXPECT_TRUE(on);
    EXPECT_TRUE(nested->window()->isEnabled());
    check->window()->click();
    EXPECT_FALSE(on);
    EXPECT_FALSE(nested->window()->isEnabled());

    const pix::recti b = check->bounds();
    const pix::recti n = nested->bounds();
    // The nested control is indented by 32 and starts 8 below the button, on a line of its own.
    EXPECT_EQ(n.left, b.left + 32);
    EXPECT_EQ(n.top, b.top + check->window()->height() + 8);
    EXPECT_EQ(nested->window()->geometry(), ui::to_qrect(n));
}

TEST(Choices, RadioButtonsOfOneHostFormAGroup)
{
    ui::control_host host;
    bool first = true, second = false, third = false;
    auto a = std::make_shared<ui::Check>(host, "All", first, /*radio=*/true, /*side_by_side=*/false);
    auto b = std::make_shared<ui::Check>(host, "New", second, /*radio=*/true, /*side_by_side=*/false);
    auto c = std::make_shared<ui::Check>(host, 3, "Some", third, /*radio=*/true);
    host.show_controls({a, b, c}, 400);

    // Only `b` is clicked. `first` can become false only if the group unchecks `a` and `a` stores
    // that change as well.
    b->window()->click();
    EXPECT_FALSE(first) << "the unchecked button stores false too";
    EXPECT_TRUE(second);
    EXPECT_FALSE(third);
    c->window()->click();
    EXPECT_FALSE(second);
    EXPECT_TRUE(third);
}

TEST(Choices, SideBySideCheckGivesTheRestToItsNestedControl)
{
    ui::control_host host;
    const ui::measure_context context;
    bool on = true;
    int count = 5;
    auto check = std::make_shared<ui::Check>(host, "Limit", on, /*radio=*/false, /*side_by_side=*/true);
    check->nested = std::make_shared<ui::NumEdit>(host, "", count);
    EXPECT_EQ(check->measure(context, 400).cx, 400);
    // The bounds are set by hand, without a host laying anything out, so the split can be checked
    // in plain numbers.
    check->set_bounds({8, 8, 408, 40});
    EXPECT_EQ(check->bounds().right, 8 + 166);
    EXPECT_EQ(check->nested->bounds(), (pix::recti{8 + 166, 8, 408, 40}));
    // 400 in all less 166 for the check leaves 234. The two share the edge at 174, with no gap.
    EXPECT_EQ(check->nested->bounds().width(), 234);
}

TEST(Sliders, SliderStoresTypedDigitsUnclampedAndFollowsTheTrackbar)
{
    ui::control_host host;
    int quality = 50;
    auto slider = std::make_shared<ui::Slider>(host, quality, 1, 100);
    host.show_controls({slider}, 400);
    EXPECT_EQ(slider->number_box()->text(), "50");
    EXPECT_EQ(slider->trackbar()->value(), 50);

    // The letter is dropped and the digits around it join up to 123; reading only the leading
    // number would have given 12.
    slider->number_box()->setText("12a3");
    EXPECT_EQ(quality, 123);
    EXPECT_EQ(slider->trackbar()->value(), 100) << "the trackbar stops at its end";
    slider->number_box()->selectAll();
    type_text(slider->number_box(), "250");
    EXPECT_EQ(quality, 250) << "typed values are not clamped";

    slider->number_box()->setText("040");
    // The box is rewritten only if its number differs from the value. "040" already reads as 40
    // and stays as typed, while 41 replaces it.
    slider->trackbar()->setValue(40);
    EXPECT_EQ(quality, 40);
    EXPECT_EQ(slider->number_box()->text(), "040") << "the same digits are left alone";
    slider->trackbar()->setValue(41);
    EXPECT_EQ(slider->number_box()->text(), "41");

    const pix::recti b = slider->bounds();
    // QRect's right() is the last column inside, so 1 is added to get the edge. The trackbar ends
    // 84 from the right and the number box starts at 76, which leaves a gap of 8.
    EXPECT_EQ(slider->trackbar()->geometry().right() + 1, b.right - 84);
    EXPECT_EQ(slider->number_box()->geometry().left(), b.right - 76);
}

// The keyboard's place is visible: a focused trackbar is framed in the
// accent colour, an unfocused one is not.
TEST(Sliders, FocusedTrackbarShowsAnAccentFrame)
{
    ui::control_host host;
    int quality = 50;
    auto slider = std::make_shared<ui::Slider>(host, quality, 1, 100);
    host.resize(420, 100);
    host.show();
    host.show_controls({slider}, 400);
    QSlider* trackbar = slider->trackbar();
    const QColor accent = ::ui::qcolor_from_colorref(::ui::theme_color(10));
    // Taken before the trackbar is given the focus. It looks at the same pixel as the later check,
    // so the colour there can be put down to the focus alone.
    EXPECT_NE(trackbar->grab().toImage().pixelColor(0, trackbar->height() / 2), accent);
    // A widget has the keyboard focus only while its window is active, so the window is activated
    // first.
    host.activateWindow();
    trackbar->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(trackbar->hasFocus());
    const QImage focused = trackbar->grab().toImage();
    EXPECT_EQ(focused.pixelColor(0, trackbar->height() / 2), accent);
    EXPECT_EQ(focused.pixelColor(trackbar->width() - 1, trackbar->height() / 2), accent);
}

TEST(Sliders, LogSliderRoundsToTheShownNumberAndTracksDrags)
{
    ui::control_host host;
    double angle = 11.22;
    auto slider = std::make_shared<ui::log_slider>(host, "", angle, -44.9, 44.9);
    host.show_controls({slider}, 400);
    // The value grows with the square of the position: 50 of 100 gives 0.5 x 0.5 = 0.25 of 44.9,
    // which is 11.225 and shows as 11.22. Small positions therefore allow finer steps.
    EXPECT_EQ(slider->trackbar()->value(), 50);
    EXPECT_EQ(slider->number_box()->text(), "11.22");

    slider->trackbar()->setValue(-100);
    EXPECT_EQ(slider->number_box()->text(), "-44.90");
    EXPECT_DOUBLE_EQ(angle, -44.9);

    double darks = 0;
    auto colour = std::make_shared<ui::log_slider>(host, "Darks", darks, -1, 1);
    host.show_controls({colour}, 400);
    // Position -30 gives 0.3 x 0.3 = 0.09, and the sign is kept.
    colour->trackbar()->setValue(-30);
    EXPECT_EQ(colour->number_box()->text(), "-0.09");
    EXPECT_DOUBLE_EQ(darks, -0.09) << "the value is the two-decimal number shown";
    colour->number_box()->setText("5");
    EXPECT_DOUBLE_EQ(darks, 5) << "typed values are not clamped";
    // 5 lies beyond the range of -1 to 1, so the trackbar stands at its end while the bound value
    // keeps the 5.
    EXPECT_EQ(colour->trackbar()->value(), 100);
    colour->number_box()->selectAll();
    type_text(colour->number_box(), "-0.25");
    EXPECT_DOUBLE_EQ(darks, -0.25) << "a sign and decimals can be typed";
    // The way back takes the root: 0.25 is 0.5 squared, so the trackbar goes to -50.
    EXPECT_EQ(colour->trackbar()->value(), -50);

    // Marks the thumb as held, as a mouse drag would. `tracking` is set by a value change during
    // that time and cleared when the thumb is let go.
    colour->trackbar()->setSliderDown(true);
    colour->trackbar()->setValue(20);
    EXPECT_TRUE(colour->tracking);
    colour->trackbar()->setSliderDown(false);
    EXPECT_FALSE(colour->tracking);
    EXPECT_EQ(colour->trackbar()->geometry().left(), colour->bounds().left + 70) << "the 70-pixel label column";
}

TEST(RatingBar, ClicksAndTypingStoreAClampedRating)
{
    ui::control_host host;
    int rating = 3;
    auto bar = std::make_shared<ui::rating_bar>(host, "Rating", rating);
    host.show_controls({bar}, 400);
    EXPECT_EQ(bar->number_box()->text(), "3");
    EXPECT_EQ(bar->stars()->filled(), 3);

    const pix::recti b = bar->bounds();
    EXPECT_EQ(bar->number_box()->geometry().left(), b.left + 100);
    EXPECT_EQ(bar->stars()->geometry().left(), b.left + 100 + 58);

    // A release alone is enough for the stars to take a click. The released button is named as the
    // event's button, while the list of held buttons is already empty.
    const auto click = [&](int x) {
        const QPointF at(x, 8);
        QMouseEvent up(QEvent::MouseButtonRelease, at, bar->stars()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(bar->stars(), &up);
    };
    // A star is 18 wide, and the rating is the number of whole stars to the left plus one: x = 5
    // gives 1 and x = 36 gives 36 / 18 + 1 = 3.
    click(5);
    EXPECT_EQ(rating, 1);
    click(36);
    EXPECT_EQ(rating, 3);
    // x = 92 lies just past the fifth star, so the same sum gives 6, one more than the highest
    // rating.
    click(5 * 18 + 2);
    EXPECT_EQ(bar->number_box()->text(), "6");
    EXPECT_EQ(rating, 5) << "the box shows 6, the value stays at 5";
    EXPECT_EQ(bar->stars()->rating(), 5);

    bar->number_box()->selectAll();
    type_text(bar->number_box(), "9");
    // The clamp holds for typed numbers too: 9 is stored as 5.
    EXPECT_EQ(rating, 5);
    // An empty box reads as 0, which is a rating of no stars.
    bar->number_box()->clear();
    EXPECT_EQ(rating, 0);
    EXPECT_EQ(bar->stars()->filled(), 0);
}

TEST(Controls, BindingAControlNotOwnedBySharedPtrThrows)
{
    ui::control_host host;
    std::string text;
    // This edit lives on the stack. Binding needs a shared pointer to the control, and asking for
    // one where no shared_ptr owns the object throws std::bad_weak_ptr.
    ui::Edit edit(host, text);
    EXPECT_THROW(edit.bind(host), std::bad_weak_ptr);
    // The edit's windows are taken down by hand before the edit, the text and the host go out of
    // scope.
    edit.destroy_windows();
}

}  // namespace
