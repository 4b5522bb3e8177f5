// Tests of metadata_edits: emptiness, tags put into edits, and the check
// every writer runs on them first.
#include "metadata/metadata_edits.h"

#include "foundation/text.h"
#include "metadata/edit_check.h"
#include "metadata/property_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Builds metadata_edits values through small lambdas and checks three things: when edits count as
// empty, how tags are merged into them, and what te::check_edits refuses or repairs. Each case
// starts from fresh edits, lets its lambda change them, then looks at the result. Texts for the
// place fields and tags are interned in the shared string pool first, because those fields take
// str::cached and not plain characters.
str::cached intern(const char* text)
{
    return str::string_pool::instance().intern(text);
}

TEST(MetadataEdits, EmptyOnlyWhenNothingWouldChange)
{
    const struct {
        const char* name;
        // Each change is applied to new edits. One coordinate alone is no change, since a position
        // needs both, and an empty country counts as nothing to write. A removal counts even
        // though its entry carries a key without a value.
        std::function<void(prop::metadata_edits&)> change;
        bool empty;
    } cases[] = {
        {"New", [](prop::metadata_edits&) {}, true},
        {"LatitudeAlone", [](prop::metadata_edits& e) { e.latitude = 48.8; }, true},
        {"LongitudeAlone", [](prop::metadata_edits& e) { e.longitude = 2.3; }, true},
        {"BothCoordinates", [](prop::metadata_edits& e) { e.latitude = 48.8; e.longitude = 2.3; }, false},
        {"City", [](prop::metadata_edits& e) { e.city = intern("Paris"); }, false},
        {"EmptyCountry", [](prop::metadata_edits& e) { e.country = intern(""); }, true},
        {"State", [](prop::metadata_edits& e) { e.state = intern("Bavaria"); }, false},
        {"PlaceId", [](prop::metadata_edits& e) { e.place_id = 5; }, false},
        {"ValueToSet", [](prop::metadata_edits& e) { e.values.set_int(prop::rating, 3); }, false},
        {"ValueToRemove", [](prop::metadata_edits& e) { e.removed.insert(prop::key_val(prop::title)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prop::metadata_edits edits;
        c.change(edits);
        EXPECT_EQ(edits.is_empty(), c.empty);
        // The copy must agree with the original, so that edits handed on by value do not turn
        // empty or gain changes.
        const prop::metadata_edits copy = edits;
        EXPECT_EQ(copy.is_empty(), c.empty);
    }
}

TEST(MetadataEdits, AddTagPropsKeepsEachTagOnceLaterSpellingWinning)
{
    prop::metadata_edits edits;
    // "x" and "X" are the same tag, and the one given last stays, so three tags become two. They
    // are read back as "sea", "X", which is not the order they were given in.
    te::add_tag_props(edits, {intern("x"), intern("X"), intern("sea")}, {intern("old"), intern("OLD")});
    EXPECT_EQ(edits.values.size(), 2u);
    EXPECT_STREQ(edits.values.strings_of(prop::tag)[0], "sea");
    EXPECT_STREQ(edits.values.strings_of(prop::tag)[1], "X");
    // Stops here if the count is wrong, because the next line indexes the first entry.
    ASSERT_EQ(edits.removed.size(), 1u);
    EXPECT_STREQ(edits.removed.strings_of(prop::tag)[0], "OLD");
}

}  // namespace

TEST(EditCheck, RefusesRatingsBeyondTheStarsAndRepairsText)
{
    const auto intern = [](const char* text) { return str::string_pool::instance().intern(str::text_range(text)); };
    // Ratings of 6 and -1 are refused, but 99 among the removed values passes: the range applies
    // to values to be written. Broken text is no reason to refuse. It is repaired inside the
    // edits, and the notice names the field concerned.
    const struct {
        const char* name;
        std::function<void(prop::metadata_edits&)> make;
        bool ok;
        const char* notice;  // a part of it, or "" for none
    } cases[] = {
        {"FiveStars", [](prop::metadata_edits& e) { e.values.set_int(prop::rating, 5); }, true, ""},
        {"SixStars", [](prop::metadata_edits& e) { e.values.set_int(prop::rating, 6); }, false, ""},
        {"NegativeStars", [](prop::metadata_edits& e) { e.values.set_int(prop::rating, -1); }, false, ""},
        {"RatingRemoved", [](prop::metadata_edits& e) { e.removed.set_int(prop::rating, 99); }, true, ""},
        {"ValidText", [](prop::metadata_edits& e) { e.values.set_string(prop::title, "Caf\xC3\xA9"); }, true, ""},
        {"BrokenTitle", [](prop::metadata_edits& e) { e.values.set_string(prop::title, "Caf\xE9"); }, true, "Title"},
        {"BrokenCity", [&](prop::metadata_edits& e) { e.city = intern("K\xF6ln"); }, true, "City"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prop::metadata_edits edits;
        c.make(edits);
        const te::edit_check check = te::check_edits(edits);
        EXPECT_EQ(check.ok, c.ok) << check.error;
        EXPECT_EQ(check.error.empty(), c.ok);
        // A first character of 0 means that the row expects no notice.
        EXPECT_EQ(check.notice.empty(), *c.notice == 0) << check.notice;
        // Searching for an empty text succeeds at position 0, so rows without a notice pass this
        // line; the check above is the one that holds them.
        EXPECT_NE(check.notice.find(c.notice), std::string::npos) << check.notice;
        // Read after check_edits, which has changed the edits in place. The text must be valid
        // UTF-8 in every row, including the refused ones.
        EXPECT_TRUE(str::is_valid_utf8(edits.values.get_text(prop::title, ""), std::strlen(edits.values.get_text(prop::title, ""))));
        EXPECT_TRUE(str::is_valid_utf8(edits.city.c_str(), std::strlen(edits.city.c_str())));
    }
}
