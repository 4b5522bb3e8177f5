// The browse history: pushing searches with the name shown when each was
// left, stepping back and forward, and its limit.
#include "shell/history_state.h"

#include <gtest/gtest.h>

namespace {

// Checks the history through its entries and its position, using folder searches whose texts are
// their paths. The name given to a push belongs to the entry being left, not to the one being
// added, so the expected names sit one entry earlier than the push that supplied them.
te::search_t folder(const char* path)
{
    te::search_t made;
    made.selectors.push_back(te::item_selector{te::folder_path(path)});
    return made;
}

std::string texts(const te::history_state& h)
{
    std::string out;
    for (const auto& entry : h.entries())
        out += (out.empty() ? "" : ",") + entry.search.text();
    return out;
}

TEST(History, ANewSearchAfterGoingBackDropsTheForwardPart)
{
    te::history_state h;
    h.push(folder("/a"), "");
    h.push(folder("/b"), "a1.jpg");
    h.push(folder("/c"), "b1.jpg");
    const auto reached = h.step(-1);
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached->search.text(), "/b");
    EXPECT_EQ(reached->focus_name, "b1.jpg");  // the item shown when /b was left
    // Leaves /b a second time, so b2.jpg replaces b1.jpg there, while /c, ahead of the position,
    // is dropped.
    h.push(folder("/d"), "b2.jpg");
    EXPECT_EQ(texts(h), "/a,/b,/d");
    EXPECT_EQ(h.position(), 2);
    EXPECT_EQ(h.entries()[1].focus_name, "b2.jpg");
    EXPECT_EQ(h.entries()[2].focus_name, "");
}

TEST(History, StepsOutsideTheEntriesFailAndChangeNothing)
{
    te::history_state h;
    EXPECT_FALSE(h.step(-1));  // empty
    EXPECT_FALSE(h.step(+1));
    // -1 is the position of an empty history; the first push makes it 0.
    EXPECT_EQ(h.position(), -1);
    h.push(folder("/a"), "");
    h.push(folder("/b"), "");
    EXPECT_FALSE(h.step(+1));  // at the last entry
    EXPECT_EQ(h.position(), 1);
    EXPECT_TRUE(h.step(-1));
    EXPECT_FALSE(h.step(-1));  // at the first
    EXPECT_EQ(h.position(), 0);
}

TEST(History, PushingTheCurrentSearchOnlyRecordsTheName)
{
    te::history_state h;
    h.push(folder("/a"), "");
    h.push(folder("/b"), "x.jpg");
    // The search equals the current entry, so none is added and y.jpg is recorded on /b itself;
    // x.jpg went to /a one push earlier.
    h.push(folder("/b"), "y.jpg");
    EXPECT_EQ(texts(h), "/a,/b");
    EXPECT_EQ(h.position(), 1);
    EXPECT_EQ(h.entries()[1].focus_name, "y.jpg");
}

TEST(History, TheThirtyThirdSearchDropsTheFirst)
{
    te::history_state h;
    for (int i = 0; i < 33; ++i)
        h.push(folder(("/f" + std::to_string(i)).c_str()), "");
    ASSERT_EQ(h.entries().size(), te::history_state::capacity);
    EXPECT_EQ(h.entries().front().search.text(), "/f1");
    EXPECT_EQ(h.entries().back().search.text(), "/f32");
    // The pushes run from /f0 to /f32. Dropping /f0 leaves 32 entries, and the position stays on
    // the newest, at index 31.
    EXPECT_EQ(h.position(), 31);
}

}  // namespace
