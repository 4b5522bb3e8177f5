// tests/ui/spell_test.cpp: the spelling service over a tiny dictionary made
// here, and the spell-checking edit's underlines and menu.
#include "ui/spell_check.h"
#include "ui/spell_edit.h"

#include "support/temp_folder.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTextCursor>

#include <filesystem>

namespace spell_test {
namespace {

using namespace te;
using test_support::temp_folder;

// Twelve words one letter away from "xat", so that it has more than eight
// suggestions.
constexpr std::string_view utf8_affix = "SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz'_\n";
constexpr std::string_view utf8_words =
    "16\nhello\ndon't\nsnake_case\nworld\n"
    "bat\ncat\neat\nfat\nhat\nmat\noat\npat\nrat\nsat\ntat\nvat\n";

class Spelling : public testing::Test {
protected:
    void SetUp() override { use(utf8_affix, utf8_words); }

    void use(std::string_view affix, std::string_view words)
    {
        m_spelling.use({m_folder.write("t.aff", affix), m_folder.write("t.dic", words),
                        file_path(m_folder / "custom.dic")});
    }
    std::string user_words() const { return test_support::read_file(m_folder / "custom.dic"); }

    temp_folder m_folder;
    spell_checker m_spelling;
};

TEST(SplitWords, KeepsApostrophesAndUnderscoresAndSplitsAtTheRest)
{
    const struct {
        const char16_t* text;
        std::vector<std::pair<int, int>> words;
    } cases[] = {
        {u"don't snake_case", {{0, 5}, {6, 16}}},
        {u"well-known", {{0, 4}, {5, 10}}},
        {u"  a1, b2.", {{2, 4}, {6, 8}}},
        {u"\U0001D400x y", {{0, 3}, {4, 5}}},  // a letter outside the BMP stays in its word
        {u"--", {}},
        {u"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> found;
        for (const ui::word_span span : ui::split_words(QString::fromUtf16(c.text)))
            found.emplace_back(span.first, span.end);
        EXPECT_EQ(found, c.words) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(SpellLocale, TakesLanguageAndCountryOfPosixLocales)
{
    EXPECT_EQ(spell_check::locale_name("de_AT.UTF-8@euro"), "de_AT");
    EXPECT_EQ(spell_check::locale_name("en_GB"), "en_GB");
    EXPECT_EQ(spell_check::locale_name("C.UTF-8"), "");
    EXPECT_EQ(spell_check::locale_name("POSIX"), "");
    EXPECT_EQ(spell_check::locale_name(""), "");
}

TEST_F(Spelling, AcceptsDictionaryAndUserWords)
{
    m_folder.write("custom.dic", "tessavorin\r\nqwzx\n");
    use(utf8_affix, utf8_words);
    EXPECT_TRUE(m_spelling.is_correct("hello"));
    EXPECT_TRUE(m_spelling.is_correct("don't"));
    EXPECT_TRUE(m_spelling.is_correct("tessavorin"));
    EXPECT_TRUE(m_spelling.is_correct("qwzx"));
    EXPECT_FALSE(m_spelling.is_correct("helo"));
    EXPECT_FALSE(m_spelling.is_correct(""));
}

TEST_F(Spelling, AddsWordsToTheDictionaryAndTheEndOfTheUserFile)
{
    m_folder.write("custom.dic", "first");  // no line end at the end
    use(utf8_affix, utf8_words);
    EXPECT_TRUE(m_spelling.add_word("blorp"));
    EXPECT_TRUE(m_spelling.is_correct("blorp"));
    EXPECT_EQ(user_words(), "first\nblorp\n");

    EXPECT_FALSE(m_spelling.add_word("two\nlines"));
    EXPECT_FALSE(m_spelling.add_word(""));
    EXPECT_EQ(user_words(), "first\nblorp\n");
}

TEST_F(Spelling, KeepsAnAddedWordWhenItsFileCannotBeWritten)
{
    m_spelling.use({m_folder / "t.aff", m_folder / "t.dic", file_path(m_folder / "missing/custom.dic")});
    EXPECT_FALSE(m_spelling.add_word("blorp"));
    EXPECT_TRUE(m_spelling.is_correct("blorp"));
}

TEST_F(Spelling, ConvertsWordsToAndFromALatin1Dictionary)
{
    use("SET ISO8859-1\nTRY aefc\xe9\n", "2\ncaf\xe9\nna\xefve\n");
    EXPECT_TRUE(m_spelling.is_correct("caf\xc3\xa9"));
    EXPECT_FALSE(m_spelling.is_correct("cafe"));
    const std::vector<std::string> suggestions = m_spelling.suggest("cafe");
    ASSERT_FALSE(suggestions.empty());
    EXPECT_EQ(suggestions.front(), "caf\xc3\xa9");
    // A word the dictionary's encoding cannot hold is simply not in it.
    EXPECT_FALSE(m_spelling.is_correct("\xe6\x97\xa5"));
}

// Each checker keeps its own dictionary and user words: what one loads or
// learns, another never sees.
TEST_F(Spelling, TwoCheckersShareNoDictionaryOrWords)
{
    temp_folder other_folder;
    spell_checker other;
    other.use({other_folder.write("t.aff", utf8_affix), other_folder.write("t.dic", "1\nzorblat\n"),
               file_path(other_folder / "custom.dic")});
    EXPECT_TRUE(m_spelling.is_correct("hello"));
    EXPECT_FALSE(other.is_correct("hello")) << "each uses its own dictionary";
    EXPECT_TRUE(other.is_correct("zorblat"));
    EXPECT_FALSE(m_spelling.is_correct("zorblat"));

    EXPECT_TRUE(m_spelling.add_word("blorp"));
    EXPECT_TRUE(m_spelling.is_correct("blorp"));
    EXPECT_FALSE(other.is_correct("blorp")) << "an added word stays with its checker";
    EXPECT_EQ(user_words(), "blorp\n");
    EXPECT_FALSE(std::filesystem::exists(other_folder / "custom.dic"));
}

class SpellEdit : public Spelling {
protected:
    void show(const QString& text)
    {
        m_edit.resize(400, 200);
        m_edit.setPlainText(text);
        m_edit.show();
        m_edit.check_text();
    }
    std::vector<std::string> underlined() const
    {
        std::vector<std::string> words;
        for (const ui::squiggle& s : m_edit.squiggles())
            words.push_back(s.word);
        return words;
    }
    QPoint inside(const ui::squiggle& s) const { return {(s.left + s.right) / 2, s.underline_y}; }

    ui::spell_edit m_edit{m_spelling};
};

TEST_F(SpellEdit, UnderlinesMisspeltWordsUpToTheLastOne)
{
    show("helo don't snake_case wrld-hello xat");
    EXPECT_EQ(underlined(), (std::vector<std::string>{"helo", "wrld", "xat"}));
    const ui::squiggle last = m_edit.squiggles().back();
    QTextCursor cursor(m_edit.document());
    cursor.setPosition(33);
    EXPECT_EQ(last.left, m_edit.cursorRect(cursor).left());
    cursor.movePosition(QTextCursor::End);
    EXPECT_EQ(last.right, m_edit.cursorRect(cursor).left());
    EXPECT_GT(last.right, last.left);
    EXPECT_GT(last.underline_y, last.top);
    // A paint checks the text again.
    m_edit.setPlainText("hello wrld");
    (void)m_edit.viewport()->grab();
    EXPECT_EQ(underlined(), std::vector<std::string>{"wrld"});
}

TEST_F(SpellEdit, OpensNoMenuOutsideMisspeltWords)
{
    show("hello xat");
    EXPECT_EQ(m_edit.menu_at({1, 1}), nullptr);  // on "hello"
    EXPECT_EQ(m_edit.menu_at({390, 190}), nullptr);
    EXPECT_NE(m_edit.menu_at(inside(m_edit.squiggles().front())), nullptr);
}

TEST_F(SpellEdit, OffersAtMostEightSuggestionsAndReplacesTheWord)
{
    show("hello xat world");
    ASSERT_GT(m_spelling.suggest("xat").size(), 8u);
    const std::unique_ptr<QMenu> menu = m_edit.menu_at(inside(m_edit.squiggles().front()));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_GT(actions.size(), 9);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(actions[i]->isSeparator()) << i;
    EXPECT_TRUE(actions[8]->isSeparator());
    EXPECT_EQ(actions[9]->text(), "Add 'xat'");
    const QString first = actions[0]->text();
    actions[0]->trigger();
    EXPECT_EQ(m_edit.toPlainText(), "hello " + first + " world");
    m_edit.undo();
    EXPECT_EQ(m_edit.toPlainText(), "hello xat world");
}

TEST_F(SpellEdit, AddItemStoresTheWordAndDropsItsUnderline)
{
    show("zorblat");
    const std::unique_ptr<QMenu> menu = m_edit.menu_at(inside(m_edit.squiggles().front()));
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    const auto add = std::find_if(actions.begin(), actions.end(),
                                  [](QAction* a) { return a->text() == "Add 'zorblat'"; });
    ASSERT_NE(add, actions.end());
    (*add)->trigger();
    EXPECT_EQ(user_words(), "zorblat\n");
    m_edit.check_text();
    EXPECT_TRUE(m_edit.squiggles().empty());
}

// Painting (a caret blink, a scroll) looks up no word; a change looks up
// only the words of the paragraph it changed.
TEST_F(SpellEdit, ChecksWordsWhenAParagraphChangesNeverWhenPainting)
{
    show("hello world cat\nbat hat wrld");
    const std::size_t after_load = m_edit.words_checked();
    EXPECT_EQ(after_load, 6u);
    for (int i = 0; i < 5; ++i)
        (void)m_edit.viewport()->grab();
    EXPECT_EQ(m_edit.words_checked(), after_load) << "a paint looks up nothing";
    EXPECT_EQ(underlined(), std::vector<std::string>{"wrld"});

    QTextCursor cursor(m_edit.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(" xat");
    EXPECT_EQ(m_edit.words_checked(), after_load + 4) << "only the second paragraph again";
    (void)m_edit.viewport()->grab();
    EXPECT_EQ(underlined(), (std::vector<std::string>{"wrld", "xat"}));
}

// The focused edit draws two nested one-pixel accent rectangles.
TEST_F(SpellEdit, ShowsTheFocusWithTwoAccentRectangles)
{
    show("hello");
    const QColor accent(0x32, 0x99, 0xEE);  // the theme's accent colour
    const QImage unfocused = m_edit.grab().toImage();
    EXPECT_NE(unfocused.pixelColor(0, 10), accent);
    m_edit.activateWindow();
    m_edit.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(m_edit.hasFocus());
    const QImage focused = m_edit.grab().toImage();
    EXPECT_EQ(focused.pixelColor(0, 10), accent);
    EXPECT_EQ(focused.pixelColor(1, 10), accent);
    EXPECT_NE(focused.pixelColor(2, 10), accent);
    EXPECT_EQ(focused.pixelColor(focused.width() - 2, 10), accent);
}

}  // namespace
}  // namespace spell_test
