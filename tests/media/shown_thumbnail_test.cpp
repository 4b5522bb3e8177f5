// Tests of a photo's embedded thumbnail kept as the camera stored it and
// shown turned: the indexer's read encodes nothing, every decode the grid,
// the side panel, the balloon and the duplicates use shows it upright (as
// ImageMagick's -auto-orient shows the photo), the thumbnail cache's bytes
// read back the same picture, and its signature stays comparable with the
// one an older cache holds for the thumbnail stored upright.
#include "media/codecs.h"

#include "foundation/file_path.h"
#include "media/format_readers.h"
#include "media/png_encoder.h"
#include "media/surface_transform.h"
#include "metadata/image.h"
#include "metadata/property_key.h"
#include "metadata/property_set.h"
#include "support/oriented_jpeg.h"
#include "support/surface_rgb.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace shown_thumbnail_test {

using test_support::rgb_of;

// How far `p` is from the photo at `path` seen upright at p's size (a
// large number when either is missing).
double off_upright(const std::string& path, const test_support::rgb_picture& p)
{
    const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height) + "!";
    const double d = test_support::difference(p, test_support::magick_upright(path, {"-resize", size})).whole;
    return d < 0 ? 1e9 : d;
}

// True when `shown` is `stored` (a JPEG) with a segment of `segment` bytes
// after its start of image, every other byte as it was.
bool holds_as_stored(const te::blob& shown, const te::blob& stored, std::uint32_t segment)
{
    return stored.size() > 2 && shown.size() == stored.size() + segment
           && std::memcmp(shown.data(), stored.data(), 2) == 0
           && std::memcmp(shown.data() + 2 + segment, stored.data() + 2, stored.size() - 2) == 0;
}

// Phone photos of each orientation the cameras write (1, 3, 6, 8), their
// embedded thumbnails stored as the photo is stored.
TEST(ShownThumbnail, EveryDecodeOfAPortraitThumbnailIsUprightAndNothingIsEncoded)
{
    test_support::temp_folder folder;
    for (const int orientation : {1, 3, 6, 8}) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const std::string path = folder / ("photo" + std::to_string(orientation) + ".jpg");
        ASSERT_TRUE(test_support::write_photo_with_thumbnail(path, 120, 80, orientation, 0));
        pix::codecs codecs;
        pix::image read;
        prop::set properties;
        ASSERT_TRUE(codecs.scan_metadata(te::file_path(path), read, properties));
        pix::image stored;
        prop::set ignored;
        ASSERT_TRUE(te::read_file_metadata(te::file_path(path), stored, ignored));
        ASSERT_TRUE(stored.is_complete());

        EXPECT_TRUE(holds_as_stored(read.bytes(), stored.bytes(), orientation == 1 ? 0 : 15))
            << "the camera's thumbnail kept as it is";
        EXPECT_EQ(read.orientation(), orientation);
        const bool sideways = orientation >= 5;
        EXPECT_EQ(read.width(), sideways ? stored.height() : stored.width()) << "the size as shown";
        EXPECT_EQ(read.height(), sideways ? stored.width() : stored.height());

        // The thumbnail cache keeps the bytes alone.
        te::blob copy;
        copy.assign(read.bytes().data(), read.bytes().size());
        const pix::image cached(std::move(copy));
        EXPECT_EQ(cached.orientation(), orientation);
        EXPECT_EQ(cached.width(), read.width());

        for (const pix::image* picture : {static_cast<const pix::image*>(&read), &cached}) {
            const pix::surface whole = codecs.image_to_surface(*picture);
            ASSERT_EQ(whole.width, static_cast<int>(picture->width()));
            EXPECT_LT(off_upright(path, rgb_of(whole)), 10) << "whole";
            // The grid's and the balloon's fit of the shown size.
            const pix::sizei box{20, 20};
            const pix::surface fitted = codecs.decode_surface_from_image(*picture, box);
            EXPECT_LE(std::max(fitted.width, fitted.height), 20);
            EXPECT_EQ(fitted.width < fitted.height, sideways) << fitted.width << " x " << fitted.height;
            EXPECT_LT(off_upright(path, rgb_of(fitted)), 12) << "fitted";
            pix::surface rows;
            ASSERT_TRUE(rows.allocate(whole.width, whole.height, false));
            ASSERT_TRUE(codecs.copy_pixels(*picture, rows.pixels.data(), whole.width, whole.height, rows.stride));
            EXPECT_EQ(test_support::difference(rgb_of(rows), rgb_of(whole)).whole, 0);
            // The signature of the picture as shown, as before.
            EXPECT_TRUE(codecs.image_signature(*picture) == pix::codecs::surface_signature(whole));
            // A quarter turn for the rotate command's preview starts from the shown picture.
            const pix::surface turned = codecs.image_to_surface(codecs.rotate(*picture, /*clockwise=*/true));
            EXPECT_EQ(test_support::difference(rgb_of(turned), rgb_of(pix::turn_quarters(whole, 1))).whole, 0);
        }
    }
}

// A phone-sized thumbnail (512 x 384, decoded at 1/2 for its signature)
// shown turned has the signature of the same thumbnail stored upright, as
// an older cache and the duplicates compare it; a picture of another
// format, or no turn, is left as it is.
TEST(ShownThumbnail, SignatureMatchesTheUprightStoredFormAndOnlyJpegsAreMarked)
{
    pix::codecs codecs;
    const std::string jpeg = test_support::oriented_jpeg(512, 384, 0);
    te::blob bytes;
    bytes.assign(jpeg.data(), static_cast<std::uint32_t>(jpeg.size()));
    const pix::image stored(std::move(bytes));
    ASSERT_TRUE(stored.is_complete());
    for (const int orientation : {3, 6, 8, 5}) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const pix::image shown = pix::image::shown_as(stored, orientation);
        const pix::image upright = codecs.surface_to_image(pix::upright(codecs.image_to_surface(stored), orientation));
        ASSERT_EQ(shown.width(), upright.width());
        EXPECT_TRUE(te::signature_is_similar(codecs.image_signature(shown), codecs.image_signature(upright)));
        // Marked again, the new turn replaces the old.
        const int other = orientation == 6 ? 8 : 6;
        const pix::image again = pix::image::shown_as(shown, other);
        EXPECT_TRUE(holds_as_stored(again.bytes(), stored.bytes(), 15));
        EXPECT_EQ(pix::image(again.bytes()).orientation(), other);
        EXPECT_EQ(again.width(), 384u);
    }
    EXPECT_EQ(pix::image::shown_as(stored, 1).bytes().data(), stored.bytes().data());
    EXPECT_EQ(pix::image::shown_as(stored, 9).bytes().data(), stored.bytes().data());
    const pix::image png(pix::encode_png(codecs.image_to_surface(stored)));
    ASSERT_EQ(png.format(), pix::format_png);
    EXPECT_EQ(pix::image::shown_as(png, 6).bytes().data(), png.bytes().data());
}

// A camera photo whose embedded thumbnail its directories describe in
// different ways. Where IFD0 and IFD1 agree (or IFD1 says nothing) and the
// thumbnail is stored in the photo's shape, the camera's bytes are kept
// and shown turned as the photo is; where they disagree, or the shape does
// not match, neither directory can be trusted alone and the thumbnail is
// made from the photo's own pixels: either way the picture the index
// stores (and the thumbnail cache's bytes of it) shows the photo upright,
// as ImageMagick's -auto-orient shows the main picture.
struct camera_case {
    const char* name;
    int photo;      // IFD0 Orientation, 0: none
    int thumbnail;  // IFD1 Orientation, 0: none
    int turn;       // the thumbnail's pixels: the stored photo's turned by this (degrees)
    bool camera_bytes_kept;
};

const camera_case camera_cases[] = {
    {"SixBesideOneSensorThumbnail", 6, 1, 0, false},
    {"EightBesideOneSensorThumbnail", 8, 1, 0, false},
    {"OneBesideSixSensorThumbnail", 1, 6, 0, false},
    {"OneBesideSixThumbnailItDescribes", 1, 6, -90, false},
    {"NoneBesideSixThumbnailItDescribes", 0, 6, -90, false},
    {"SixWithUprightThumbnailOfOtherShape", 6, 0, 90, false},
    {"SixBesideSix", 6, 6, 0, true},
    {"SixAlone", 6, 0, 0, true},
    {"EightAlone", 8, 0, 0, true},
    {"OneBesideOne", 1, 1, 0, true},
    {"NoOrientation", 0, 0, 0, true},
};

class CameraThumbnail : public testing::TestWithParam<camera_case> {};

TEST_P(CameraThumbnail, TheStoredThumbnailShowsThePhotoUpright)
{
    const camera_case& c = GetParam();
    test_support::temp_folder folder;
    const std::string path = folder / "camera.jpg";
    ASSERT_TRUE(test_support::write_camera_photo(path, 128, 96, c.photo, c.thumbnail, c.turn));
    pix::codecs codecs;
    pix::image read;
    prop::set properties;
    ASSERT_TRUE(codecs.scan_metadata(te::file_path(path), read, properties));
    ASSERT_TRUE(read.is_complete());
    pix::image embedded;
    prop::set ignored;
    ASSERT_TRUE(te::read_file_metadata(te::file_path(path), embedded, ignored));
    EXPECT_EQ(embedded.is_doubtful(), !c.camera_bytes_kept);
    EXPECT_EQ(holds_as_stored(read.bytes(), embedded.bytes(), read.orientation() == 1 ? 0 : 15), c.camera_bytes_kept);
    EXPECT_LE(std::max(read.width(), read.height()), 40u) << "the camera thumbnail's size";

    // What the thumbnail cache keeps is the bytes alone.
    te::blob copy;
    copy.assign(read.bytes().data(), read.bytes().size());
    const pix::image cached(std::move(copy));
    for (const pix::image* picture : {static_cast<const pix::image*>(&read), &cached}) {
        const pix::surface shown = codecs.image_to_surface(*picture);
        ASSERT_TRUE(shown.is_valid());
        EXPECT_EQ(shown.width < shown.height, c.photo >= 5) << shown.width << " x " << shown.height;
        EXPECT_LT(off_upright(path, rgb_of(shown)), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Directories, CameraThumbnail, testing::ValuesIn(camera_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace shown_thumbnail_test
