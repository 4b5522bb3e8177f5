// tests/views/edit_state_test.cpp: the photo editor's values loaded from an
// item's properties and the metadata change they amount to: nothing for
// values merely shown (line ends, quoted tags), exactly the tags added and
// removed, and each kind of field that differs.
#include "views/edit_state.h"

#include "metadata/property_key.h"
#include "metadata/property_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Sorted so that the comparisons do not depend on the order in which the set holds its tags.
std::vector<std::string> tags_in(const prop::set& set)
{
    std::vector<std::string> out;
    for (const char* t : set.strings_of(prop::tag))
        out.emplace_back(t);
    std::sort(out.begin(), out.end());
    return out;
}

// The values are picked to differ between storage and display: a tag with a space, tags out of
// order, a comment with CR LF and a description ending in a line break. Setting the tag repeatedly
// adds to the list. Year and disk are left out on purpose of the cases that need an absent value.
prop::set sample_properties()
{
    prop::set p;
    p.set_string(prop::title, "Harbour");
    p.set_string(prop::tag, "boats");
    p.set_string(prop::tag, "Sea");
    p.set_string(prop::tag, "national park");
    p.set_string(prop::description, "first line\nsecond line\n");
    p.set_string(prop::comment, "one\r\ntwo");
    p.set_int(prop::rating, 3);
    p.set_pair(prop::track, 4, 12);
    p.set_date(prop::created, te::date_t::from_posix({1600000000, 0}));
    return p;
}

// The state is dirtied first, because loading another item must wipe the sliders and the edits
// left from the one before.
TEST(EditStateLoad, FillsFieldsAndTheWholePictureCrop)
{
    te::edit_state s;
    s.brightness = 0.5;
    s.straighten = 3;
    s.edits.contrast = 0.2;
    s.load(sample_properties(), {640, 480});
    EXPECT_EQ(s.title, "Harbour");
    // The order ignores case, as a plain byte sort would put "Sea" first. The tag with a space is
    // quoted so that it reads back as one tag.
    EXPECT_EQ(s.tags, "boats \"national park\" Sea");
    EXPECT_EQ(s.description, "first line\nsecond line\n");
    EXPECT_EQ(s.comment, "one\ntwo");
    EXPECT_EQ(s.rating, 3);
    EXPECT_EQ(s.track, (std::array<int, 2>{4, 12}));
    // A pair the item lacks loads as zeros.
    EXPECT_EQ(s.disk, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(s.brightness, 0);
    EXPECT_EQ(s.straighten, 0);
    EXPECT_EQ(s.edits.contrast, 0);
    EXPECT_EQ(s.edits.quad, pix::quadd::of_size(640, 480));
    EXPECT_FALSE(s.edits.has_changes({640, 480}));
}

TEST(EditStateChanges, NothingChangedByShowingTheValues)
{
    const prop::set p = sample_properties();
    te::edit_state s;
    s.load(p, {10, 10});
    EXPECT_TRUE(s.metadata_edits_from(p).is_empty());
}

TEST(EditStateChanges, OneTagRemovedAndOneAddedRecordExactlyThose)
{
    const prop::set p = sample_properties();
    te::edit_state s;
    s.load(p, {10, 10});
    // "SEA" matches the stored "Sea" without regard to case, so it is neither added nor removed.
    // Only "boats" is gone and only "lighthouse" is new.
    s.tags = "\"national park\" SEA lighthouse";
    const prop::metadata_edits e = s.metadata_edits_from(p);
    EXPECT_EQ(tags_in(e.values), std::vector<std::string>{"lighthouse"});
    EXPECT_EQ(tags_in(e.removed), std::vector<std::string>{"boats"});
    EXPECT_TRUE(e.values.is_null(prop::title));
}

TEST(EditStateChanges, LineEndsDoNotCountButTextDoes)
{
    prop::set p;
    p.set_string(prop::description, "a\nb");
    te::edit_state s;
    s.load(p, {1, 1});
    s.description = "a\r\nb";
    EXPECT_TRUE(s.metadata_edits_from(p).is_empty());
    s.description = "a\nb\nc";
    const prop::metadata_edits e = s.metadata_edits_from(p);
    EXPECT_STREQ(e.values.get_text(prop::description, ""), "a\nb\nc");
}

// The key is held as the address of the key pointer and read when the test runs, so this table
// does not depend on the keys being initialized before it.
struct field_case {
    const char* name;
    void (*change)(te::edit_state&);
    const prop::key* const* key;
};

// Each change must differ from what sample_properties holds, or nothing would be recorded: rating
// 3 becomes 5, and track 4 of 12 becomes 4 of 13 by its second half alone.
const field_case field_cases[] = {
    {"Title", [](te::edit_state& s) { s.title = "Quay"; }, &prop::title},
    {"Copyright", [](te::edit_state& s) { s.copyright = "me"; }, &prop::copyright},
    {"Comment", [](te::edit_state& s) { s.comment = "three"; }, &prop::comment},
    {"AlbumArtist", [](te::edit_state& s) { s.album_artist = "band"; }, &prop::album_artist},
    {"Rating", [](te::edit_state& s) { s.rating = 5; }, &prop::rating},
    {"Year", [](te::edit_state& s) { s.year = 1999; }, &prop::year},
    {"Created", [](te::edit_state& s) { s.created = te::date_t::from_posix({1700000000, 0}); }, &prop::created},
    {"Episode", [](te::edit_state& s) { s.episode = 2; }, &prop::episode},
    {"TrackOfHalf", [](te::edit_state& s) { s.track[1] = 13; }, &prop::track},
    {"Disk", [](te::edit_state& s) { s.disk[0] = 1; }, &prop::disk},
};

class EditStateField : public testing::TestWithParam<field_case> {};

TEST_P(EditStateField, ChangedFieldIsTheOnlyValueRecorded)
{
    const prop::set p = sample_properties();
    te::edit_state s;
    s.load(p, {1, 1});
    GetParam().change(s);
    const prop::metadata_edits e = s.metadata_edits_from(p);
    // Exactly one value: a second would mean that an untouched field is written too. The assertion
    // also guards the begin() that follows.
    ASSERT_EQ(e.values.size(), 1u);
    EXPECT_EQ(e.values.begin()->key, *GetParam().key);
    EXPECT_TRUE(e.removed.empty());
}

// The names end up in the test names, where GoogleTest takes only letters, digits and underscores,
// without duplicates.
INSTANTIATE_TEST_SUITE_P(Fields, EditStateField, testing::ValuesIn(field_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditStateLineEnds, CrLfAndLoneCrBecomeLf)
{
    // CR LF must count as one break, not two: the three breaks after "c", LF then CR LF, come out
    // as two line feeds.
    EXPECT_EQ(te::lf_line_ends("a\r\nb\rc\n\r\n"), "a\nb\nc\n\n");
    EXPECT_EQ(te::lf_line_ends(""), "");
}

}  // namespace
