// tests/shell/search_suggestions_test.cpp: what the search box offers, over
// tables counted from a real item index: the top folders for an empty box,
// sub-folders of a typed root or folder, the typed text first when much
// matches, spelling suggestions when little does, the last of several
// words completed, the years offered, and the root locations' weights.
#include "shell/search_suggestions.h"

#include "catalogue/item_index_state.h"
#include "shell/root_folders.h"
#include "shell/suggestion_tables.h"
#include "support/temp_folder.h"
#include "ui/spell_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// Fixed and passed to the index tables, so the years offered don't move with the clock: 2026 - 20
// makes 2006 the oldest year offered without an item.
constexpr int this_year = 2026;

class SearchSuggestions : public testing::Test {
protected:
    // Puts one file into the index. Size and time are the same for all files here, so within a
    // folder the name alone tells two rows apart: a test that counts files has to give them
    // different names.
    void store(const std::string& folder, const std::string& name, const prop::set& properties)
    {
        const te::item_row_key key{str::string_pool::instance().intern(str::text_range(name)), 1000, 10};
        index.update_properties(te::folder_path(folder), key, properties, {}, {});
    }

    static prop::set with(std::initializer_list<std::pair<const prop::key*, const char*>> values)
    {
        prop::set set;
        for (const auto& [k, v] : values)
            set.set_string(k, v);
        return set;
    }

    // Counts the tables anew from the index at every call, so a test stores its files first; a
    // table made earlier knows nothing of a later store().
    te::suggestion_tables tables(const te::folder_weights& roots = {}) const
    {
        return te::make_suggestion_tables(roots, te::make_index_tables(index, this_year));
    }

    // Runs the whole path from the index to the answer and keeps its lines. The answer's
    // wants_spelling is dropped, so the spelling test calls suggest_searches itself.
    std::vector<te::text_parts> lines(const std::string& text, const te::suggestion_extras& extras = {},
                                      const te::folder_weights& roots = {}) const
    {
        return te::suggest_searches(tables(roots), text, extras).lines;
    }

    // Reduces the lines to their visible text in the order given, so that comparing two results
    // checks text and order but neither scores nor kinds of part.
    static texts visible(const std::vector<te::text_parts>& found)
    {
        texts out;
        for (const te::text_parts& line : found)
            out.push_back(line.visible_text());
        return out;
    }

    // Gives the first line with that visible text, or null. The pointer leads into `found`, so the
    // caller keeps the lines in a variable while it reads the result; a temporary will do where
    // the pointer is just compared with null.
    static const te::text_parts* find(const std::vector<te::text_parts>& found, const std::string& visible)
    {
        for (const te::text_parts& line : found)
            if (line.visible_text() == visible)
                return &line;
        return nullptr;
    }

    // The line of the value `value` under the key `key`.
    static const te::text_parts* find_value(const std::vector<te::text_parts>& found, const std::string& key,
                                            const std::string& value)
    {
        // The visible text leaves the key out, so the key is checked in the first part; the test
        // for no parts must come before front(). A line that begins with earlier typed words has
        // those as its first part and is not found here.
        for (const te::text_parts& line : found)
            if (!line.parts.empty() && line.parts.front().kind == te::text_part::key &&
                line.parts.front().text == key && line.visible_text() == value)
                return &line;
        return nullptr;
    }

    // Declared before the index, which is built from it: members are made in this order and
    // destroyed in reverse.
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
};

TEST_F(SearchSuggestions, AnEmptyBoxListsThe25TopFolders)
{
    te::folder_weights roots;
    // Weights run from 1 for /photos/100 to 30 for /photos/129, so the 25 heaviest end at
    // /photos/105 with weight 6.
    for (int i = 0; i < 30; ++i)
        roots[te::folder_path("/photos/" + std::to_string(100 + i))] = i + 1;
    // Two files lift /photos/100 from 1 to 3, still below the 6 of the last folder listed, so the
    // expected list stays the same.
    store("/photos/100", "a.jpg", {});
    store("/photos/100", "b.jpg", {});
    for (const char* text : {"", "  "}) {
        const std::vector<te::text_parts> found = lines(text, {}, roots);
        ASSERT_EQ(found.size(), 25u) << '"' << text << '"';
        EXPECT_EQ(found.front().visible_text(), "/photos/129");
        EXPECT_EQ(found.front().score, 30);
        EXPECT_EQ(found.back().visible_text(), "/photos/105") << "the five lowest are left out";
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), te::text_parts::less));
    }
    const te::suggestion_tables counted = tables(roots);
    EXPECT_EQ(counted.folder_counts.at(te::folder_path("/photos/100")), 3)
        << "a root's weight and its indexed files add up";
}

TEST_F(SearchSuggestions, ATypedRootOrFolderOffersItsSubFolders)
{
    test_support::temp_folder home;
    for (const char* sub : {"Pictures", "Music", "Pictures/2019"})
        std::filesystem::create_directories(home / sub);
    const te::folder_path pictures(home / "Pictures");
    const te::folder_path music(home / "Music");
    // The second root has the same folder name and a higher weight, so it would come first if the
    // name and not the typed path decided.
    te::folder_weights roots{{pictures, 5}, {te::folder_path("/elsewhere/Pictures"), 7}};
    // The extras hold a pointer to this list, so it has to outlive the calls that use them.
    const std::vector<te::folder_path> sub_folders{pictures, music};

    te::suggestion_extras extras;
    extras.home = home.path();
    extras.sub_folders = &sub_folders;
    const std::vector<te::text_parts> found = lines(home.path() + "/", extras, roots);
    ASSERT_NE(find(found, pictures.str()), nullptr);
    // Pictures has weight 5 and gets 5 + 100; Music is no root and has no files, so it gets 0 +
    // 100.
    EXPECT_EQ(find(found, pictures.str())->score, 105) << "a sub-folder gets 100 on its count";
    ASSERT_NE(find(found, music.str()), nullptr);
    EXPECT_EQ(find(found, music.str())->score, 100);
    EXPECT_EQ(find(found, "/elsewhere/Pictures"), nullptr) << "a folder outside the typed path";
    EXPECT_EQ(found.front().visible_text(), pictures.str());

    EXPECT_EQ(visible(lines("~/", extras, roots)), visible(found)) << "~ is the home folder";
    EXPECT_EQ(te::typed_folder("~/Pictures", home.path()), pictures);
    // The blank before the slash is dropped; a name with neither a slash nor ~ in front, as below,
    // gives an empty path.
    EXPECT_EQ(te::typed_folder(" /", home.path()), te::folder_path("/"));
    EXPECT_TRUE(te::typed_folder("Pictures", home.path()).is_empty());

    // Given in the opposite order to the one expected: neither folder has a weight here, so the
    // answer's own ordering puts /home first.
    const std::vector<te::folder_path> top{te::folder_path("/media"), te::folder_path("/home")};
    extras.sub_folders = &top;
    EXPECT_EQ(visible(lines("/", extras)), (texts{"/home", "/media"})) << "the root offers its sub-folders";
}

TEST_F(SearchSuggestions, MoreThanThreeMatchesPutTheTypedTextFirst)
{
    // Five different cities give five matching values, one file each, which is past the limit of
    // three. The temporary string behind c_str() lives until the whole store() statement ends, so
    // the pointer is good while the properties are built and stored.
    for (int i = 0; i < 5; ++i)
        store("/p", "b" + std::to_string(i) + ".jpg", with({{prop::city, ("Beachtown " + std::to_string(i)).c_str()}}));
    const std::vector<te::text_parts> found = lines("beach");
    ASSERT_GT(found.size(), 4u);
    EXPECT_EQ(found.front().visible_text(), "beach");
    EXPECT_EQ(found.front().score, te::typed_text_score);
    const te::text_parts* city = find(found, "Beachtown 3");
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->score, 1);
    EXPECT_EQ(te::search_text_of(*city), "City:\"Beachtown 3\"") << "a value with a blank is quoted";
}

TEST_F(SearchSuggestions, AMisspeltWordGetsSpellingSuggestionsScored1)
{
    test_support::temp_folder words;
    te::spell_checker checker;
    // A dictionary of two words written by the test, so the suggestions don't depend on what this
    // machine has installed. The first line of the .dic file is its word count.
    checker.use({words.write("t.aff", "SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz\n"),
                 words.write("t.dic", "2\nholiday\nbeach\n"), te::file_path(words / "custom.dic")});
    const std::vector<std::string> spellings = checker.suggest("holidya");
    ASSERT_FALSE(spellings.empty());

    // Spelling takes two passes: the first answer, made without spellings, asks for them; the
    // caller then runs the checker and calls again with its words in the extras, and the second
    // answer no longer asks.
    const te::suggestion_answer asked = te::suggest_searches(tables(), "holidya", {});
    EXPECT_TRUE(asked.wants_spelling) << "nothing matches: the spelling checker is asked";
    te::suggestion_extras extras;
    extras.spellings = &spellings;
    const te::suggestion_answer answered = te::suggest_searches(tables(), "holidya", extras);
    EXPECT_FALSE(answered.wants_spelling);
    const te::text_parts* holiday = find(answered.lines, "holiday");
    ASSERT_NE(holiday, nullptr);
    EXPECT_EQ(holiday->score, te::spelling_score);
    ASSERT_NE(find(answered.lines, "holidya"), nullptr) << "no word holds the text: it is offered itself";
    EXPECT_EQ(answered.lines.front().visible_text(), "holidya");

    EXPECT_FALSE(te::suggest_searches(tables(), "ho", {}).wants_spelling) << "two bytes are too short to spell";

    // A search written with keys and operators is no misspelt word: a
    // spelling checker turns "rating:>3" into "ingratiating".
    for (const char* search : {"rating:>3", "#holidya", "-holidya", "\"holidya beach\"", "created:2019", ">3", "@video"}) {
        // Asked without spellings, so the false comes from the text itself. The next call does
        // pass them, to show that they are left out of the lines even when at hand.
        EXPECT_FALSE(te::suggest_searches(tables(), search, {}).wants_spelling) << search;
        const te::suggestion_answer answered = te::suggest_searches(tables(), search, extras);
        EXPECT_EQ(find(answered.lines, "holiday"), nullptr) << search;
    }
}

TEST_F(SearchSuggestions, TheLastOfSeveralWordsIsCompleted)
{
    store("/p", "1.jpg", with({{prop::camera_manufacturer, "Canon"}}));
    // Built by hand, as with() sets strings and a date needs set_date.
    prop::set dated;
    dated.set_date(prop::created, te::date_t::from_civil({2019, 6, 1, 12, 0, 0}).value());
    store("/p", "2.jpg", dated);

    const std::vector<te::text_parts> found = lines("camera:canon 2019");
    // The visible text joins the parts without the gap or the key's name, hence no blank before
    // 2019; search_text_of turns the gap back into a blank.
    const te::text_parts* year = find(found, "camera:canon2019");
    ASSERT_NE(year, nullptr) << "the earlier words, a gap, then the completed value";
    EXPECT_EQ(year->parts.front().text, "camera:canon");
    EXPECT_EQ(year->parts[1].kind, te::text_part::gap);
    EXPECT_EQ(year->parts[2].text, "Year");
    EXPECT_EQ(year->parts[2].kind, te::text_part::key);
    EXPECT_EQ(te::search_text_of(*year), "camera:canon 2019")
        << "the typed words stay as typed; a year goes to the creation year";

    // The blank inside the quotes doesn't split the word: the earlier part is the whole quoted
    // text, and 2019 is the word being completed.
    const std::vector<te::text_parts> quoted = lines("\"new york\" 2019");
    ASSERT_FALSE(quoted.empty());
    const te::text_parts* kept = find(quoted, "\"new york\"2019");
    ASSERT_NE(kept, nullptr) << "a quoted earlier word keeps its quotes";
    EXPECT_EQ(te::search_text_of(*kept), "\"new york\" 2019");
}

TEST_F(SearchSuggestions, YearsUpTo20BackAndRatingsAreAlwaysOffered)
{
    // Nothing is stored in this test, so the years and ratings found come from the tables' own
    // additions and not from items.
    const std::vector<te::text_parts> found = lines("2006");
    const te::text_parts* year = find_value(found, "Year", "2006");
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(te::search_text_of(*year), "2006") << "a search of the year items were created in";
    for (const char* text : {"2026", "2016"})
        EXPECT_NE(find_value(lines(text), "Year", text), nullptr) << text;
    EXPECT_EQ(find_value(lines("2005"), "Year", "2005"), nullptr) << "21 years back and no item has it";

    std::vector<std::string> ratings;
    // Kept in a variable because the loop reads through its index member; a temporary could be
    // gone before the first value is read.
    const te::suggestion_tables counted = tables();
    for (const te::weighted_value& value : counted.index->values)
        if (std::string(value.key) == "Rating")
            ratings.push_back(value.value);
    // The test fixes which ratings exist, not their order among the values, so they are sorted
    // before the comparison. A rating listed twice would still fail it.
    std::sort(ratings.begin(), ratings.end());
    EXPECT_EQ(ratings, (texts{"1", "2", "3", "4", "5"}));
}

TEST_F(SearchSuggestions, FolderNamesMatchByFirstCharacterOrAnywhere)
{
    // The É is two bytes in UTF-8, so typing é or É counts as one character only if characters and
    // not bytes are counted.
    te::folder_weights roots{{te::folder_path("/home/ann/Beach"), 3},
                             {te::folder_path("/home/ann/Abbey"), 2},
                             {te::folder_path("/home/\xC3\x89milie"), 1}};
    const std::vector<te::text_parts> b = lines("b", {}, roots);
    EXPECT_NE(find(b, "/home/ann/Beach"), nullptr);
    EXPECT_EQ(find(b, "/home/ann/Abbey"), nullptr) << "one character: the first of the folder's name only";
    // "Abbey" holds "bbe" from its second letter, while "Beach" doesn't hold it at all.
    const std::vector<te::text_parts> bbe = lines("bbe", {}, roots);
    EXPECT_NE(find(bbe, "/home/ann/Abbey"), nullptr) << "longer: anywhere";
    EXPECT_EQ(find(bbe, "/home/ann/Beach"), nullptr);
    // Beach has an e as its second letter, so it would turn up if a single character were matched
    // anywhere in the name.
    for (const char* typed : {"\xC3\xA9", "e", "E"}) {
        const std::vector<te::text_parts> found = lines(typed, {}, roots);
        EXPECT_NE(find(found, "/home/\xC3\x89milie"), nullptr) << typed << ": one character, accents and case folded";
        EXPECT_EQ(find(found, "/home/ann/Beach"), nullptr) << typed;
    }
}

TEST_F(SearchSuggestions, WordsAreWeightedByTheirValuesAndTagsGetAHash)
{
    for (int i = 0; i < 3; ++i)
        store("/p", "s" + std::to_string(i) + ".jpg", with({{prop::tag, "sunset"}, {prop::city, "Sunny Beach"}}));
    const te::suggestion_tables counted = tables();
    const std::vector<te::weighted_word>& words = counted.index->words;
    // Gives 0 for a word that isn't in the table, so a missing word fails the comparisons below
    // instead of stopping the test.
    const auto count_of = [&](const std::string& word) {
        for (const te::weighted_word& w : words)
            if (w.word == word)
                return w.count;
        return 0;
    };
    EXPECT_EQ(count_of("sunset"), 3);
    EXPECT_EQ(count_of("#sunset"), 3);
    // The city "Sunny Beach" is split at the blank, and its word takes the value's count of three
    // files. The tag is in the table twice, plain and with its hash.
    EXPECT_EQ(count_of("Sunny"), 3);
    EXPECT_GT(count_of("@video"), 0) << "the search words get the average count";
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end(),
                               [](const te::weighted_word& a, const te::weighted_word& b) { return a.count > b.count; }));

    const std::vector<te::text_parts> found = lines("sunse");
    EXPECT_NE(find(found, "#sunset"), nullptr);
}

TEST(RootFolders, SourcesAddUpForExistingFoldersOnly)
{
    test_support::temp_folder home;
    for (const char* sub : {"shown/a", "shown/b", "Pictures", "Empty", "kept"})
        std::filesystem::create_directories(home / sub);
    // The photo is what lets Pictures count as a user folder. The stream is a temporary that
    // closes at the end of the statement, so the file is on disk before the folders are looked at.
    std::ofstream(home / "Pictures/x.jpg") << "x";
    const te::folder_path a(home / "shown/a");
    const te::folder_path b(home / "shown/b");
    const te::folder_path pictures(home / "Pictures");
    // Shows the parent of a and b, which gives each of these sub-folders 1.
    te::search_t shown;
    shown.selectors.push_back(te::item_selector{te::folder_path(home / "shown")});
    te::search_t visited;
    visited.selectors.push_back(te::item_selector{pictures});

    // The search and the history are held by pointer, so `shown` and `visited` must live until
    // add_root_folders returns.
    te::root_sources sources;
    sources.search = &shown;
    sources.drives = {a};
    sources.user_folders = {pictures, te::folder_path(home / "Empty"), b};
    sources.index_folders = {pictures};
    sources.recent = {a, te::folder_path(home / "gone")};
    sources.history = {&visited};
    sources.kept = {te::folder_path(home / "kept"), te::folder_path(home / "missing")};
    // Starts with a weight already in it, to show that the sources add to the map and don't
    // replace it: Pictures goes from 10 to 13.
    te::folder_weights result{{pictures, 10}};
    te::add_root_folders(sources, result);

    EXPECT_EQ(result.at(a), 1 + 1 + 2) << "a shown sub-folder that is a drive and recent";
    // b gets its 1 as a sub-folder of the shown folder. The user folders come after that and add
    // nothing to a folder that has a weight from these sources.
    EXPECT_EQ(result.at(b), 1) << "a user folder weighted already is not counted again";
    EXPECT_EQ(result.at(pictures), 10 + 1 + 2) << "user folder with photos (once), visited; added to the result";
    EXPECT_FALSE(result.contains(te::folder_path(home / "Empty"))) << "a user folder without photos";
    EXPECT_FALSE(result.contains(te::folder_path(home / "gone"))) << "a recent folder that no longer exists";
    EXPECT_EQ(result.at(te::folder_path(home / "kept")), 2);
    EXPECT_FALSE(result.contains(te::folder_path(home / "missing")));
}

}  // namespace
