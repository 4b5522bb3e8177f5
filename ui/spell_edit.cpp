// ui/spell_edit.cpp: the spell-checking edit.
#include "ui/spell_edit.h"

#include "render/colors.h"
#include "render/theme_colors.h"
#include "ui/spell_check.h"

#include <QContextMenuEvent>

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace ui {

namespace {

constexpr std::size_t max_suggestions = 8;
constexpr int frame_band = 4;           // the frame's width around the text
constexpr int disabled_darkening = 66;  // per channel, for a disabled frame

// What a paragraph was last checked with: its text and its misspelt words
// (positions within the paragraph).
class checked_paragraph final : public QTextBlockUserData {
public:
    // The text the misspelt spans were computed from. check_changed_paragraphs compares it with
    // the block's present text, and place_squiggles cuts the words out of it, so the text and the
    // spans must be replaced together.
    QString text;
    std::vector<word_span> misspelt;
    bool stale = false;  // the dictionary changed since
};

// Takes a whole code point rather than a UTF-16 unit, so letters outside the basic plane count as
// word characters too.
bool is_word_char(char32_t c)
{
    return c == U'_' || c == U'\'' || QChar::isLetterOrNumber(c);
}

}  // namespace

// One pass in which `first` is the start of the open word, or -1 between words. "don't stop-go"
// gives {0, 5}, {6, 10} and {11, 13}: the apostrophe stays inside its word, while the blank and
// the hyphen each close one.
std::vector<word_span> split_words(const QString& text)
{
    std::vector<word_span> words;
    int first = -1;
    const int size = static_cast<int>(text.size());
    int i = 0;
    while (i < size) {
        char32_t c = text[i].unicode();
        int width = 1;
        // A surrogate pair is judged as one character and stepped over as two units, so a span
        // never ends in the middle of a pair. A lone surrogate is no letter and separates words.
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (is_word_char(c)) {
            if (first < 0)
                first = i;
        } else if (first >= 0) {
            words.push_back({first, i});
            first = -1;
        }
        i += width;
    }
    // A word that runs to the end of the text meets no separator that would close it.
    if (first >= 0)
        words.push_back({first, size});
    return words;
}

spell_edit::spell_edit(te::spell_checker& spelling, QWidget* parent) : QPlainTextEdit(parent), m_spelling(spelling)
{
    setTabChangesFocus(true);
    setFrameStyle(QFrame::NoFrame);
    // The margins leave the band that paint_frame fills; the viewport with the text lies inside
    // it.
    setViewportMargins(frame_band, frame_band, frame_band, frame_band);
    // Checked after the change is complete, outside any paint.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        // Only the lookups happen here. The underlines get their places in the paint that update()
        // asks for, when the layout is current.
        check_changed_paragraphs();
        viewport()->update();
    });
}

// Walks all paragraphs but looks up words only where the stored text differs or the result is
// stale. Typing in one paragraph therefore costs one string comparison for each of the others.
void spell_edit::check_changed_paragraphs()
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // The cast is unchecked: the blocks of this document must carry no other kind of user
        // data.
        auto* checked = static_cast<checked_paragraph*>(block.userData());
        if (checked && !checked->stale && checked->text == text)
            continue;
        if (!checked) {
            checked = new checked_paragraph;
            block.setUserData(checked);  // the block owns it
        }
        checked->text = text;
        checked->stale = false;
        checked->misspelt.clear();
        for (const word_span span : split_words(text)) {
            ++m_words_checked;
            // Spans count UTF-16 units, so the word is cut from the QString first and converted to
            // UTF-8 afterwards.
            if (!m_spelling.is_correct(text.mid(span.first, span.end - span.first).toStdString()))
                checked->misspelt.push_back(span);
        }
    }
}

// Rebuilds m_squiggles from the stored results without asking the dictionary, which makes it cheap
// enough to run on every paint.
void spell_edit::place_squiggles()
{
    m_squiggles.clear();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const auto* checked = static_cast<const checked_paragraph*>(block.userData());
        if (!checked)
            continue;
        // Stored spans are relative to their paragraph, so edits in earlier paragraphs leave them
        // valid. In a paragraph that starts at 20, the span {4, 9} becomes {24, 29} in the
        // document.
        const int base = block.position();
        for (const word_span span : checked->misspelt) {
            const std::string word = checked->text.mid(span.first, span.end - span.first).toStdString();
            add_squiggle(word, {base + span.first, base + span.end});
        }
    }
}

void spell_edit::check_text()
{
    check_changed_paragraphs();
    place_squiggles();
}

// Takes document positions and turns them into viewport pixels through the caret rectangles before
// and after the word; the user's own caret is not moved.
void spell_edit::add_squiggle(const std::string& word, word_span span)
{
    QTextCursor cursor(document());
    cursor.setPosition(span.first);
    const QRect start = cursorRect(cursor);
    cursor.setPosition(span.end);
    const QRect end = cursorRect(cursor);
    // A word broken over two lines is underlined on its first line.
    const int right = end.top() == start.top() ? end.left() : viewport()->width();
    // QRect::bottom() is the last row inside the rectangle: a caret rectangle at top 10 with
    // height 16 has its bottom at 25 and the underline at 24.
    m_squiggles.push_back({start.left(), start.top(), right, start.bottom() - 1, word, span});
}

bool spell_edit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // Handled fully here, so the base class paints no frame over the band. The viewport's own
        // painting arrives in paintEvent instead.
        paint_frame();  // the band around the viewport is this widget's own
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::EnabledChange:
        // The frame's look depends on the focus and the enabled state, so each change needs a
        // repaint; the base class still handles the event afterwards.
        update();
        break;
    default: break;
    }
    return QPlainTextEdit::event(event);
}

void spell_edit::paint_frame()
{
    QColor band = ::ui::qcolor_from_colorref(::ui::theme_color(12));
    // Each channel stops at 0: 200 becomes 134, and 50 becomes 0.
    if (!isEnabled())
        band.setRgb(std::max(0, band.red() - disabled_darkening), std::max(0, band.green() - disabled_darkening),
                    std::max(0, band.blue() - disabled_darkening));
    QPainter painter(this);
    painter.fillRect(rect(), band);
    if (!hasFocus())
        return;
    painter.setPen(::ui::qcolor_from_colorref(::ui::theme_color(10)));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the -1: without it the right and bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

void spell_edit::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    // Scrolling, resizing and editing all move words, so the places are worked out anew after the
    // text is painted. menu_at tests clicks against these same places.
    place_squiggles();
    QPainter painter(viewport());
    QPen pen(QColor(255, 0, 0));
    pen.setWidth(1);
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    for (const squiggle& s : m_squiggles)
        painter.drawLine(s.left, s.underline_y, s.right, s.underline_y);
}

// The insertion replaces the selected word and changes the document, which triggers the check of
// that paragraph. `span` must still fit the text, since it holds plain document positions.
void spell_edit::replace_word(word_span span, const QString& replacement)
{
    QTextCursor cursor(document());
    cursor.setPosition(span.first);
    cursor.setPosition(span.end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    cursor.insertText(replacement);
}

std::unique_ptr<QMenu> spell_edit::menu_at(QPoint point)
{
    const auto hit = std::find_if(m_squiggles.begin(), m_squiggles.end(), [&](const squiggle& s) {
        return point.x() >= s.left && point.x() <= s.right && point.y() >= s.top &&
               point.y() <= s.underline_y;
    });
    if (hit == m_squiggles.end())
        return nullptr;
    // A copy, because a paint while the menu is open rebuilds m_squiggles and would leave `hit`
    // dangling.
    const squiggle target = *hit;
    // The edit is the menu's parent, yet the returned pointer owns it: the caller must drop the
    // menu before the edit is destroyed, or both would delete it.
    auto menu = std::make_unique<QMenu>(this);
    std::vector<std::string> suggestions = m_spelling.suggest(target.word);
    if (suggestions.size() > max_suggestions)
        suggestions.resize(max_suggestions);
    for (const std::string& suggestion : suggestions) {
        const QString text = QString::fromStdString(suggestion);
        menu->addAction(text, this, [this, span = target.span, text] { replace_word(span, text); });
    }
    if (!suggestions.empty())
        menu->addSeparator();
    const QString word = QString::fromStdString(target.word);
    menu->addAction(QStringLiteral("Add '%1'").arg(word), this, [this, word = target.word] {
        (void)m_spelling.add_word(word);  // kept for this run when its file cannot be written
        // The new word may occur in any paragraph and no text has changed, so the text comparison
        // alone would skip them all. For the same reason no contentsChanged follows, and the check
        // and repaint are requested here.
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            if (auto* checked = static_cast<checked_paragraph*>(block.userData()))
                checked->stale = true;
        check_changed_paragraphs();
        viewport()->update();
    });
    menu->addSeparator();
    if (document()->isUndoAvailable()) {
        menu->addAction(QStringLiteral("Undo"), this, &QPlainTextEdit::undo);
        menu->addSeparator();
    }
    menu->addAction(QStringLiteral("Cut"), this, &QPlainTextEdit::cut);
    menu->addAction(QStringLiteral("Copy"), this, &QPlainTextEdit::copy);
    menu->addAction(QStringLiteral("Paste"), this, &QPlainTextEdit::paste);
    menu->addAction(QStringLiteral("Delete"), this,
                    [this] { textCursor().removeSelectedText(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Select All"), this, &QPlainTextEdit::selectAll);
    return menu;
}

void spell_edit::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted even when no squiggle is hit, so a right click elsewhere opens no menu, neither
    // here nor in a parent.
    event->accept();
    if (const std::unique_ptr<QMenu> menu = menu_at(event->pos()))
        menu->exec(event->globalPos());
}

void spell_edit::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the dialog (its default button) unless the field
    // takes line breaks.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ignoring the event lets Qt hand it to the parent widget. Enter with a modifier such as Shift
    // goes to the base class.
    if (enter && event->modifiers() == Qt::NoModifier && !m_want_return) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace ui
