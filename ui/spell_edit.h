// ui/spell_edit.h: a multi-line edit that underlines misspelt words with a
// dotted red line and offers, on a right click on one, up to eight
// suggestions, adding the word to the user's words and the edit commands.
// Words are looked up when a paragraph's text changes, never while
// painting: each paragraph keeps the misspelt words of the text it was last
// checked with, so a caret blink or a scroll only places the underlines.
// The frame shows the focus with two nested accent rectangles.
// User-interface thread only.
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QMenu;

namespace te {
class spell_checker;
}

namespace ui {

// A word of a text: UTF-16 positions, `end` one past its last unit.
struct word_span {
    int first = 0;
    int end = 0;
};

// The words of `text`: runs of letters, digits, '_' and '\'' (so "don't"
// and "snake_case" stay whole and a hyphen separates two words).
std::vector<word_span> split_words(const QString& text);

// A misspelt word on screen, in viewport pixels: its underline runs from
// (left, underline_y) to (right, underline_y); a right click inside
// {left, top, right, underline_y} (edges included) opens its menu.
struct squiggle {
    int left = 0;
    int top = 0;
    int right = 0;
    int underline_y = 0;
    std::string word;  // UTF-8
    word_span span;
};

class spell_edit final : public QPlainTextEdit {
public:
    // An empty edit that checks words with `spelling` (which outlives it);
    // Tab moves the focus on and Enter reaches the dialog.
    explicit spell_edit(te::spell_checker& spelling, QWidget* parent = nullptr);

    // Checks every paragraph whose text changed since its last check and
    // rebuilds the squiggles (their places on screen) from the results.
    void check_text();

    // Words looked up in the dictionary since construction.
    std::size_t words_checked() const { return m_words_checked; }

    // Whether Enter inserts a line break (true) or reaches the dialog, as
    // it does at first.
    void set_want_return(bool on) { m_want_return = on; }
    bool want_return() const { return m_want_return; }

    // The squiggles of the last check.
    const std::vector<squiggle>& squiggles() const { return m_squiggles; }

    // The menu of a right click at `point` (viewport pixels): null when no
    // squiggle holds the point; else the first eight suggestions, "Add
    // '<word>'", "Undo" when there is something to undo, "Cut", "Copy",
    // "Paste", "Delete" and "Select All", each acting on this edit when
    // triggered.
    std::unique_ptr<QMenu> menu_at(QPoint point);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Looks up the words of paragraphs that changed since their last check.
    void check_changed_paragraphs();
    // Places the squiggles of the checked paragraphs on screen.
    void place_squiggles();
    void add_squiggle(const std::string& word, word_span span);
    void replace_word(word_span span, const QString& replacement);
    void paint_frame();

    te::spell_checker& m_spelling;
    std::vector<squiggle> m_squiggles;
    std::size_t m_words_checked = 0;
    bool m_want_return = false;
};

}  // namespace ui
