// Tests of metadata_edits: emptiness and tags put into edits.
#include "metadata/metadata_edits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

str::cached intern(const char* text)
{
    return str::string_pool::instance().intern(text);
}

TEST(MetadataEdits, EmptyOnlyWhenNothingWouldChange)
{
    const struct {
        const char* name;
        std::function<void(metadata_edits&)> change;
        bool empty;
    } cases[] = {
        {"New", [](metadata_edits&) {}, true},
        {"LatitudeAlone", [](metadata_edits& e) { e.latitude = 48.8; }, true},
        {"LongitudeAlone", [](metadata_edits& e) { e.longitude = 2.3; }, true},
        {"BothCoordinates", [](metadata_edits& e) { e.latitude = 48.8; e.longitude = 2.3; }, false},
        {"City", [](metadata_edits& e) { e.city = intern("Paris"); }, false},
        {"EmptyCountry", [](metadata_edits& e) { e.country = intern(""); }, true},
        {"State", [](metadata_edits& e) { e.state = intern("Bavaria"); }, false},
        {"PlaceId", [](metadata_edits& e) { e.place_id = 5; }, false},
        {"ValueToSet", [](metadata_edits& e) { e.values.set_int(prop::rating, 3); }, false},
        {"ValueToRemove", [](metadata_edits& e) { e.removed.insert(prop::key_val(prop::title)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        metadata_edits edits;
        c.change(edits);
        EXPECT_EQ(edits.is_empty(), c.empty);
        const metadata_edits copy = edits;
        EXPECT_EQ(copy.is_empty(), c.empty);
    }
}

TEST(MetadataEdits, AddTagPropsKeepsEachTagOnceLaterSpellingWinning)
{
    metadata_edits edits;
    te::add_tag_props(edits, {intern("x"), intern("X"), intern("sea")}, {intern("old"), intern("OLD")});
    EXPECT_EQ(edits.values.size(), 2u);
    EXPECT_STREQ(edits.values.strings_of(prop::tag)[0], "sea");
    EXPECT_STREQ(edits.values.strings_of(prop::tag)[1], "X");
    ASSERT_EQ(edits.removed.size(), 1u);
    EXPECT_STREQ(edits.removed.strings_of(prop::tag)[0], "OLD");
}

}  // namespace
