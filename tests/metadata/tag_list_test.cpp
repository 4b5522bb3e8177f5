// Tests of tag list splitting, merging and cleaning.
#include "metadata/tag_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the free functions that split, intern, merge and clean tag lists. Lists are built from
// pooled texts and turned into strings for comparison, so order and spelling both count. The merge
// test shows the functions in sequence: remove, append, sort, clean.
te::tag_list list_of(std::initializer_list<const char*> words)
{
    te::tag_list tags;
    for (const char* w : words)
        tags.push_back(str::string_pool::instance().intern(str::text_range(w)));
    return tags;
}

std::vector<std::string> words_of(const te::tag_list& tags)
{
    return {tags.begin(), tags.end()};
}

TEST(TagList, SplitTakesSeparatorsAndQuotes)
{
    // A quote counts only at the start of a word, so the apostrophes in "rock'n'roll" stay.
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"beach, sunset;'new york'  family", {"beach", "sunset", "new york", "family"}},
        {"", {}},
        {" ,; \t\r\n", {}},
        {"\"a, b\" c", {"a, b", "c"}},
        {"rock'n'roll", {"rock'n'roll"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const te::tag_list tags = te::split_tags(c.text);
        EXPECT_EQ(words_of(tags), c.words);
        for (str::cached t : tags)
            EXPECT_EQ(t, str::string_pool::instance().intern(t.range()));  // interned
    }
}

TEST(TagList, InternAllKeepsEmptyRangesAsTheEmptyText)
{
    te::tag_list tags = list_of({"x"});
    const char text[] = "abc";
    // Appends behind the existing "x". The first range ends before the "c", so its length counts
    // and not the terminating NUL.
    te::intern_all(tags, {str::text_range(text, text + 2), str::text_range(text, text)});
    EXPECT_EQ(words_of(tags), (std::vector<std::string>{"x", "ab", ""}));
    EXPECT_EQ(tags[2], str::cached());
}

TEST(TagList, MergingPresentTagsWithEditsAsWritersDo)
{
    te::tag_list present = list_of({"Beach", "Family"});
    te::remove_tags(present, list_of({"family"}));
    // Appending does not look for duplicates: "beach" joins "Beach" and stays until the sort below
    // drops the later spelling.
    te::append_tags(present, list_of({"sea", "beach"}));
    EXPECT_EQ(words_of(present), (std::vector<std::string>{"Beach", "sea", "beach"}));
    te::sort_unique_tags(present);
    te::clean_tags(present);
    EXPECT_EQ(words_of(present), (std::vector<std::string>{"Beach", "sea"}));
}

TEST(TagList, RemoveKeepsTheOrderOfTheRest)
{
    te::tag_list tags = list_of({"c", "A", "b", "a", "d"});
    // Matching ignores case, so "a" removes both "A" and "a". An unknown word is ignored.
    te::remove_tags(tags, list_of({"a", "D", "zzz"}));
    EXPECT_EQ(words_of(tags), (std::vector<std::string>{"c", "b"}));
}

TEST(TagList, SortUniqueKeepsTheFirstSpellingAndDropsEmpty)
{
    te::tag_list tags = list_of({"b", "A", "a", "", "B"});
    te::sort_unique_tags(tags);
    EXPECT_EQ(words_of(tags), (std::vector<std::string>{"A", "b"}));
}

TEST(TagList, CleanTrimsAndDropsOneLeadingSemicolon)
{
    // " ;; c" and a tab trim to ";; c", then lose one semicolon and become "; c". A lone ";" ends
    // up empty and is dropped. " a " comes before "A", so its spelling survives, and the result is
    // sorted.
    te::tag_list tags = list_of({" a ", ";b", "A", "", ";", " ;; c\t", "\r\nd\v\f"});
    te::clean_tags(tags);
    EXPECT_EQ(words_of(tags), (std::vector<std::string>{"; c", "a", "b", "d"}));
}

}  // namespace
