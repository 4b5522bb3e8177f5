// Loading one file for display at once: the stored row as the start, a
// thumbnail, properties and signature read now, everything stored back; a
// file that does not decode keeps what was stored; a missing one gives
// nothing.
#include "catalogue/load_item_thumbnail.h"

#include "catalogue/item_index_state.h"
#include "media/codecs.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace {

// The members build on one another in declaration order: the index takes the context and the
// reader takes the context's closing token, so context must stay above both of them.
struct LoadThumbnail : testing::Test {
    test_support::temp_folder dir;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    pix::codecs reader{context.closing_token()};

    // A signature with the same value in every byte, which lets a test recognise the stored
    // signature again after the load.
    static te::image_signature filled(std::uint8_t value)
    {
        te::image_signature s;
        s.bytes.fill(value);
        return s;
    }

    // Writes the file and stores a row for it: a tag and `signature`.
    te::file_path add(const std::string& name, const std::string& bytes, const te::image_signature& signature)
    {
        const te::file_path path(dir.write(name, bytes));
        EXPECT_TRUE(platform::file_attributes_ex(path.str()));
        prop::set stored;
        stored.set_string(prop::tag, "kept");
        // The row goes in under the key the file has at this moment. The update queues a row, and
        // draining the queue right after it means that a pending row seen later in a test was put
        // there by the load itself.
        index.update_properties(path.folder(), key_of(path), stored, signature, {});
        (void)index.take_pending_rows();
        return path;
    }

    // The key is the name, modified time and size read from disk at each call, so it matches the
    // stored row only while the file stays unchanged. If the attributes can't be read, the failure
    // is recorded and zero-initialised facts stand in, since ASSERT_TRUE can't be used in a
    // function that returns a value.
    static te::item_row_key key_of(const te::file_path& path)
    {
        const auto facts = platform::file_attributes_ex(path.str());
        EXPECT_TRUE(facts);
        const platform::file_info info = facts ? *facts : platform::file_info{};
        return {path.name(), static_cast<std::uint64_t>(info.modified), static_cast<std::int64_t>(info.size)};
    }
};

TEST_F(LoadThumbnail, ReadsThePictureAndStoresItOverTheStoredRow)
{
    const te::file_path path =
        add("a.jpg", test_support::read_file(std::string(TSV_FIXTURES_DIR) + "/photos/camera.jpg"), filled(7));
    const auto item = te::load_item_thumbnail(path, index, reader);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->thumbnail.is_complete());
    EXPECT_EQ(item->thumbnail_stamp, item->modified);
    EXPECT_FALSE(item->signature.is_empty());
    EXPECT_NE(item->signature, filled(7)) << "made from the picture decoded now";
    const std::vector<const char*> tags = item->properties.strings_of(prop::tag);
    // The tags are C strings, so they are compared as string_view; comparing the pointers would
    // test addresses, not text.
    const auto has_tag = [&](const char* tag) {
        return std::any_of(tags.begin(), tags.end(), [&](const char* t) { return std::string_view(t) == tag; });
    };
    EXPECT_TRUE(has_tag("kept")) << "the stored row is the start";
    EXPECT_TRUE(has_tag("beach")) << "read from the file now";
    EXPECT_EQ(item->properties.get_size(), item->size) << "the listing's size stays";

    const auto stored = index.find_stored_row(key_of(path));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->properties, item->properties);
    EXPECT_EQ(stored->signature, item->signature);
    // Exactly one row: the one from add was drained already, and the load queues its result once.
    const te::pending_rows pending = index.take_pending_rows();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(pending.begin()->second.thumbnail.is_complete()) << "the thumbnail goes to the database";
}

TEST_F(LoadThumbnail, AFileThatDoesNotDecodeKeepsTheStoredSignatureAndIsStored)
{
    // Two hundred 'x' bytes are no picture in spite of the .jpg name, so the load has only the
    // stored row to go by.
    const te::file_path path = add("b.jpg", std::string(200, 'x'), filled(9));
    const auto item = te::load_item_thumbnail(path, index, reader);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->thumbnail.is_complete());
    EXPECT_EQ(item->signature, filled(9));
    // Comparing vectors of const char* compares addresses. This holds only when there is a single
    // tag and both calls return the same stored string; the next line checks its text.
    EXPECT_EQ(item->properties.strings_of(prop::tag), std::vector<const char*>{item->properties.get_text(prop::tag, "")});
    EXPECT_STREQ(item->properties.get_text(prop::tag, ""), "kept");
    EXPECT_EQ(index.take_pending_rows().size(), 1u);
}

TEST_F(LoadThumbnail, AMissingFileGivesNothing)
{
    // The name was never written to the folder, so there is neither a file nor a stored row, and
    // nothing may be queued either.
    EXPECT_FALSE(te::load_item_thumbnail(te::file_path(dir / "gone.jpg"), index, reader));
    EXPECT_TRUE(index.take_pending_rows().empty());
}

}  // namespace
