// tests/shell/recent_state_test.cpp: the recent lists: adding (bounded, one
// entry each, folders by bytes and texts without case), the stored form
// that reads back as it was written, and the round trip through the
// settings file that a restart makes.
#include "shell/recent_state.h"

#include "foundation/error_log.h"
#include "foundation/string_pool.h"
#include "platform/registry.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// Tests the recent lists from a single te::recent_state up to te::recent_lists, which keeps four
// of them in the settings store. Entries run from oldest to newest. add() merges repeats and holds
// the limit of 65, while append() does neither; append_stored() parses the text that stored_text()
// writes and applies only the limit. The last two tests point XDG_CONFIG_HOME at a temporary
// folder before they make a registry, so the user's own settings are not touched.
std::vector<std::string> folder_texts(const te::recent_state<te::folder_path>& list)
{
    std::vector<std::string> out;
    for (const te::folder_path& folder : list.entries())
        out.push_back(folder.str());
    return out;
}

TEST(RecentState, AddKeepsEachEntryOnceAndAtMost65)
{
    te::recent_state<te::folder_path> folders;
    // Adds /photos/0 to /photos/63. Number 64 makes 65 entries, and number 65 pushes out
    // /photos/0, which leaves /photos/1 in front.
    for (int i = 0; i < 64; ++i)
        folders.add(te::folder_path("/photos/" + std::to_string(i)));
    folders.add(te::folder_path("/photos/64"));
    EXPECT_EQ(folders.entries().size(), 65u) << "64 + 1 gives 65";
    folders.add(te::folder_path("/photos/65"));
    ASSERT_EQ(folders.entries().size(), 65u) << "the 66th drops the oldest";
    EXPECT_EQ(folders.entries().front().str(), "/photos/1");
    EXPECT_EQ(folders.entries().back().str(), "/photos/65");

    folders.add(te::folder_path("/photos/10"));
    EXPECT_EQ(folders.entries().size(), 65u) << "an existing entry moves, the list does not grow";
    EXPECT_EQ(folders.entries().back().str(), "/photos/10");
    EXPECT_EQ(std::count(folders.entries().begin(), folders.entries().end(), te::folder_path("/photos/10")), 1);

    // A new entry in a full list: the oldest is dropped, so everything moves down by one and
    // /photos/10 goes from index 64 to 63.
    folders.add(te::folder_path("/PHOTOS/10"));
    EXPECT_EQ(folders.entries().size(), 65u);
    EXPECT_EQ(folders.entries()[63].str(), "/photos/10") << "folders differing in case are two folders";
    EXPECT_EQ(folders.entries()[64].str(), "/PHOTOS/10");

    te::recent_state<std::string> tags;
    // "family" replaces "Family" and moves behind "sea"; the empty text is not added.
    for (const char* tag : {"Family", "sea", "family", ""})
        tags.add(tag);
    EXPECT_EQ(tags.entries(), (texts{"sea", "family"})) << "texts compare without case, the newest spelling wins";
}

TEST(RecentState, StoredFormReadsBackAsWritten)
{
    // Texts are quoted only where reading would otherwise split or misread them: at blanks,
    // separators and quotes. The quote mark used is the one that the text does not contain, so say
    // "hi" is put in single quotes.
    const struct {
        const char* name;
        texts entries;
        const char* stored;
    } cases[] = {
        {"Plain", {"family", "sea"}, "family sea"},
        {"Blank", {"New York", "Oslo"}, "\"New York\" Oslo"},
        {"DoubleQuote", {"say \"hi\""}, "'say \"hi\"'"},
        {"SingleQuote", {"it's"}, "\"it's\""},
        {"Separators", {"a,b", "c;d", "k:v"}, "\"a,b\" \"c;d\" \"k:v\""},
        {"Empty", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        te::recent_state<std::string> list;
        for (const std::string& entry : c.entries)
            list.add(entry);
        EXPECT_EQ(list.stored_text(), c.stored);
        // A second, empty list, so that its entries can come from the stored text alone.
        te::recent_state<std::string> back;
        back.append_stored(list.stored_text());
        EXPECT_EQ(back.entries(), c.entries);
    }

    te::recent_state<te::folder_path> folders;
    for (const char* folder : {"/home/ann/Photos", "/media/ann/My Pictures", "/photos/a,b"})
        folders.add(te::folder_path(folder));
    EXPECT_EQ(folders.stored_text(), "\"/home/ann/Photos\" \"/media/ann/My Pictures\" \"/photos/a,b\"")
        << "every folder is quoted, so a comma in a name stays";
    te::recent_state<te::folder_path> back;
    back.append_stored(folders.stored_text());
    EXPECT_EQ(folder_texts(back), (texts{"/home/ann/Photos", "/media/ann/My Pictures", "/photos/a,b"}));
}

TEST(RecentState, ReadingSplitsAtListSeparatorsAndKeepsTheNewest65)
{
    te::recent_state<std::string> tags;
    // Comma, semicolon, blank and tab all separate, and the semicolon followed by a blank yields
    // no empty entry between them. The quotes keep "new york" together.
    tags.append_stored("red,blue; green\t'new york'");
    EXPECT_EQ(tags.entries(), (texts{"red", "blue", "green", "new york"}));
    tags.append_stored("red");
    EXPECT_EQ(tags.entries().size(), 5u) << "a stored list is read as written, repeats too";

    std::string long_list;
    for (int i = 0; i < 70; ++i)
        long_list += "t" + std::to_string(i) + " ";
    te::recent_state<std::string> many;
    // t0 to t69 are 70 entries, so the oldest five are dropped and the list starts at t5.
    many.append_stored(long_list);
    ASSERT_EQ(many.entries().size(), 65u);
    EXPECT_EQ(many.entries().front(), "t5");
    EXPECT_EQ(many.entries().back(), "t69");
}

TEST(RecentState, AppendKeepsEveryUseUntilTheListIsReadBack)
{
    te::recent_state<std::string> tags;
    for (int i = 0; i < 70; ++i)
        tags.append(i % 2 ? "sea" : "Sea");
    // An empty text is ignored here as well, so the count stays at 70.
    tags.append("");
    EXPECT_EQ(tags.entries().size(), 70u) << "no limit and no merging while the program runs";

    te::recent_state<std::string> back;
    back.append_stored(tags.stored_text());
    // All 70 are the same word in two spellings, so 65 also shows that reading back cuts the list
    // but merges nothing.
    EXPECT_EQ(back.entries().size(), 65u) << "reading it back keeps the newest 65";
}

TEST(RecentState, WeightsCountEveryOccurrenceWithoutCase)
{
    te::recent_state<std::string> tags;
    for (const char* tag : {"sea", "Family", "SEA", "snow"})
        tags.append(tag);
    te::recent_weights counts;
    // The map's keys are bare character pointers, so the text has to outlive the map; the string
    // pool holds it.
    const char* snow = str::string_pool::instance().intern("Snow").c_str();
    counts[snow] = 7;
    // Adds the weight once per occurrence to what the map already holds: "sea" and "SEA" give 2
    // times 1000000, and "snow" gives 7 + 1000000 under the existing key "Snow".
    tags.add_weights(counts, 1000000);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts.at("sea"), 2000000) << "a tag listed twice weighs twice, case ignored";
    EXPECT_EQ(counts.at("family"), 1000000) << "a text the map lacked enters with 0";
    EXPECT_EQ(counts.at("snow"), 1000007);
    EXPECT_STREQ(counts.find("snow")->first, "Snow") << "the first spelling stays the key";
}

TEST(RecentLists, ComeBackAfterARestart)
{
    test_support::temp_folder home;
    test_support::scoped_env env;
    env.set("XDG_CONFIG_HOME", home.path().c_str());
    {
        te::recent_lists lists;
        lists.recent_folders.add(te::folder_path("/home/ann/My Pictures"));
        lists.recent_apps.add("/usr/bin/gimp");
        lists.recent_tags.add("family");
        lists.recent_locations.add("Paris, France");
        // The lists and this store end with the block, so what is read below has to come from the
        // file.
        platform::registry store;
        lists.save(store);
    }
    platform::registry store;
    EXPECT_EQ(store.read_string(nullptr, "RecentsFolders"), "\"/home/ann/My Pictures\"");

    te::recent_lists lists;
    // Added before loading, so it stands in front of the stored "family": load() does not clear
    // the lists.
    lists.recent_tags.add("sea");
    lists.load(store);
    EXPECT_EQ(folder_texts(lists.recent_folders), (texts{"/home/ann/My Pictures"}));
    EXPECT_EQ(lists.recent_apps.entries(), (texts{"/usr/bin/gimp"}));
    EXPECT_EQ(lists.recent_tags.entries(), (texts{"sea", "family"})) << "loading appends to what is there";
    EXPECT_EQ(lists.recent_locations.entries(), (texts{"Paris, France"}));
}

TEST(RecentLists, ASaveTheFileRefusesIsToldInTheLog)
{
    test_support::temp_folder home;
    test_support::scoped_env env;
    env.set("XDG_CONFIG_HOME", home.path().c_str());
    // A plain file takes the name that the settings folder needs, so the store cannot write below
    // it.
    home.write("Tessavorin", "a file where the settings folder should be");
    te::recent_lists lists;
    lists.recent_tags.add("family");
    platform::registry store;
    lists.save(store);
    const std::string log = te::log_stream().text();
    // One message stands for the whole save: it names the first value that failed and counts all
    // four lists, although three of them are empty.
    EXPECT_NE(log.find("A setting could not be written (RecentsFolders: Permission denied); 4 writes failed"),
              std::string::npos)
        << log;
}

}  // namespace
