// Tests of the feature detector by its invariants: nothing in a uniform
// picture, and the features of a picture match those of its turned, scaled
// and re-encoded copies at the places the change moved them to. Also the
// matching rules and the removal of ambiguous matches.
#include "media/image_features.h"

#include "media/codecs.h"
#include "media/surface_scaler.h"
#include "media/surface_transform.h"
#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A grey picture with soft light and dark spots of several sizes at
// pseudo-random places (the same every run).
pix::surface spots(int width, int height)
{
    pix::surface s = test_pictures::filled(width, height, {110, 120, 130, 255}, false);
    std::uint32_t seed = 12345;
    // The unsigned product wraps around by definition. The shift drops the lowest bits, which
    // repeat after very few steps in a generator of this kind and would show in the small
    // remainders taken below.
    const auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 8; };
    // Spots add up here in floating point and are clamped only once, at the end, so overlapping
    // spots do not lose anything to clamping between them.
    std::vector<float> level(static_cast<std::size_t>(width) * height, 0);
    for (int i = 0; i < 90; ++i) {
        const double cx = next() % width;
        const double cy = next() % height;
        const double radius = 2 + next() % 9;
        const double amount = (next() % 2 == 0 ? 1 : -1) * (60 + next() % 60);
        // Each spot is drawn out to three radii, where its factor has fallen to exp(-4.5), about
        // 0.01. The limits also keep spots near the border inside the picture.
        for (int y = std::max(0, int(cy - 3 * radius)); y < std::min(height, int(cy + 3 * radius)); ++y)
            for (int x = std::max(0, int(cx - 3 * radius)); x < std::min(width, int(cx + 3 * radius)); ++x) {
                const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                level[static_cast<std::size_t>(y) * width + x] += amount * std::exp(-d2 / (2 * radius * radius));
            }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                std::uint8_t& p = s.row(y)[x * 4 + c];
                // Clamping comes before the cast, since converting an out of range float to a byte
                // is undefined. The alpha byte is left alone because c stops at 2.
                p = static_cast<std::uint8_t>(std::clamp(p + level[static_cast<std::size_t>(y) * width + x], 0.0f, 255.0f));
            }
    return s;
}

using place_map = std::function<std::pair<float, float>(float, float)>;

// The share of `matches` whose second point lies within `tolerance`
// pixels of where `map` puts the first.
double share_consistent(const std::vector<pix::features::feature_match>& matches, const place_map& map, float tolerance)
{
    // No matches count as a share of 0, which fails the minimum and avoids dividing by zero.
    if (matches.empty())
        return 0;
    int good = 0;
    for (const pix::features::feature_match& m : matches) {
        const auto [x, y] = map(m.x1, m.y1);
        good += std::hypot(x - m.x2, y - m.y2) <= tolerance ? 1 : 0;
    }
    return double(good) / matches.size();
}

TEST(ImageFeatures, UniformPicturesHaveNone)
{
    for (const std::array<std::uint8_t, 4> colour :
         {std::array<std::uint8_t, 4>{0, 0, 0, 255}, {255, 255, 255, 255}, {30, 140, 220, 255}}) {
        EXPECT_TRUE(pix::features::detect(test_pictures::filled(200, 150, colour, false)).empty());
    }
    // A single pixel and a surface without pixels must give an empty list, not an error.
    EXPECT_TRUE(pix::features::detect(test_pictures::filled(1, 1, {9, 9, 9, 255}, false)).empty());
    EXPECT_TRUE(pix::features::detect(pix::surface{}).empty());
}

TEST(ImageFeatures, TinyAndThinPicturesAreSafe)
{
    // These sizes leave little or no room for a detector's filters. No number of features is asked
    // for, so the loop below may run zero times.
    for (const pix::sizei size : {pix::sizei{3, 3}, pix::sizei{1, 400}, pix::sizei{400, 2}, pix::sizei{17, 9}}) {
        const auto found = pix::features::detect(spots(size.cx, size.cy));
        for (const pix::features::image_feature& f : found) {
            EXPECT_GE(f.x, 0);
            EXPECT_LE(f.x, size.cx);
        }
    }
}

// make and where must describe the same change: where takes a point of the original to its place
// in the copy that make returns.
struct copy_case {
    const char* name;
    std::function<pix::surface(const pix::surface&)> make;
    place_map where;
    double min_share;  // of the matches where the change moved the point
};

constexpr int width = 320;
constexpr int height = 240;

pix::surface reencoded(const pix::surface& s)
{
    pix::codecs set;
    return set.image_to_surface(set.surface_to_image(s));  // JPEG at quality 90
}

pix::surface scaled(const pix::surface& s)
{
    // Both sides divide evenly, 320 x 240 to 240 x 180, so the factor 0.75 in the place map holds
    // exactly in both directions.
    pix::surface_scaler scaler;
    auto out = scaler.scale(s, {s.width * 3 / 4, s.height * 3 / 4});
    EXPECT_TRUE(out) << out.text();
    // A failed scaling is recorded above and gives an empty surface. The test then goes on without
    // touching a missing result and fails on its number of matches.
    return out ? std::move(*out) : pix::surface();
}

// A clockwise turn makes the picture 240 wide and sends (x, y) to (240 - y, x), so the top left
// corner goes to the top right. The required share is lower where the change resamples or
// recompresses pixels, and lowest for scaling, which also alters the size of every spot.
const copy_case copy_cases[] = {
    {"Itself", [](const pix::surface& s) { return s; }, [](float x, float y) { return std::pair(x, y); }, 0.95},
    {"TurnedClockwise", [](const pix::surface& s) { return pix::turn_quarters(s, 1); },
     [](float x, float y) { return std::pair(float(height) - y, x); }, 0.8},
    {"TurnedHalf", [](const pix::surface& s) { return pix::turn_quarters(s, 2); },
     [](float x, float y) { return std::pair(float(width) - x, float(height) - y); }, 0.8},
    {"ScaledToThreeQuarters", scaled, [](float x, float y) { return std::pair(x * 0.75f, y * 0.75f); }, 0.6},
    {"ReencodedAsJpeg", reencoded, [](float x, float y) { return std::pair(x, y); }, 0.8},
};

class FeatureCopies : public testing::TestWithParam<copy_case> {};

TEST_P(FeatureCopies, MatchWhereTheChangeMovedThem)
{
    const pix::surface original = spots(width, height);
    const auto a = pix::features::detect(original);
    // With only a few features the shares below would mean little, so the test stops here.
    ASSERT_GT(a.size(), 20u);
    const auto b = pix::features::detect(GetParam().make(original));
    auto matches = pix::features::match(a, b);
    // The list is filtered in place, so this has to come before the counts and shares are taken.
    pix::features::remove_ambiguous(matches);
    // A minimum number keeps one or two lucky matches from reaching the share on their own.
    EXPECT_GE(matches.size(), 10u);
    // The tolerance of 3 is in pixels of the copy, not of the original.
    EXPECT_GE(share_consistent(matches, GetParam().where, 3), GetParam().min_share);
}

INSTANTIATE_TEST_SUITE_P(Copies, FeatureCopies, testing::ValuesIn(copy_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes a descriptor of length 1 out of its first two entries, so first_value has to lie between
// -1 and 1 or the square root fails. Between the values 1 and v the squared distance is 2 - 2v,
// which makes it easy to place candidates near or far.
pix::features::image_feature feature_at(float x, float y, float first_value, float response = 5000)
{
    pix::features::image_feature f;
    f.x = x;
    f.y = y;
    f.response = response;
    f.laplacian = 1;
    f.descriptor[0] = first_value;
    f.descriptor[1] = std::sqrt(1 - first_value * first_value);
    return f;
}

TEST(FeatureMatching, NeedsAClearlyNearestCandidateOfTheSameKind)
{
    const pix::features::image_feature a = feature_at(10, 10, 1);
    EXPECT_TRUE(pix::features::match({}, {}).empty());
    EXPECT_TRUE(pix::features::match({a}, {}).empty());
    // Being nearest is judged against the second nearest, and one candidate alone has none, even
    // when its descriptor is identical.
    EXPECT_TRUE(pix::features::match({a}, {feature_at(20, 20, 1)}).empty()) << "a lone candidate never matches";

    // When the far candidate comes first, the nearer one must replace it as best and push it down
    // to second; both orders test that.
    for (const bool nearest_first : {true, false}) {
        const pix::features::image_feature near = feature_at(20, 20, 1);
        const pix::features::image_feature far = feature_at(30, 30, 0);
        const auto found = pix::features::match({a}, nearest_first ? std::vector{near, far} : std::vector{far, near});
        ASSERT_EQ(found.size(), 1u) << "the order of the candidates does not matter";
        EXPECT_EQ(found[0].x2, 20);
    }

    // This candidate's descriptor equals that of a, but its laplacian differs, so it is passed
    // over. That leaves the far one as a lone candidate, which cannot match.
    pix::features::image_feature other_sign = feature_at(40, 40, 1);
    other_sign.laplacian = 0;
    EXPECT_TRUE(pix::features::match({a}, {other_sign, feature_at(30, 30, 0)}).empty());
    // 20000 is four times the response of 5000, so the identical descriptor is again left out and
    // one candidate remains.
    EXPECT_TRUE(pix::features::match({a}, {feature_at(20, 20, 1, 20000), feature_at(30, 30, 0)}).empty())
        << "responses beyond twice apart are not compared";
    // The squared distances are 0.02 and 0.04: the nearest is closer, but not by enough.
    EXPECT_TRUE(pix::features::match({a}, {feature_at(20, 20, 0.99f), feature_at(30, 30, 0.98f)}).empty())
        << "two close candidates are ambiguous";
}

TEST(FeatureMatching, AmbiguousMatchesGoAndTheRestKeepTheirOrder)
{
    std::vector<pix::features::feature_match> none;
    pix::features::remove_ambiguous(none);
    EXPECT_TRUE(none.empty());

    // Points are compared with their fractions cut off, so (1.2, 1) and (1.7, 1.9) are both (1,
    // 1), and (20.5, 20.2) meets (20, 20). A clash at either end removes all matches involved, not
    // all but one, so duplicates vanish altogether and the third entry goes with the sixth.
    std::vector<pix::features::feature_match> matches{
        {1.2f, 1, 5, 5},    // shares its first point (in whole pixels) with the next
        {1.7f, 1.9f, 6, 6},
        {10, 10, 20, 20},
        {30, 30, 40, 40},   // duplicated
        {30, 30, 40, 40},
        {50, 50, 20.5f, 20.2f},  // shares its second point with the third
        {60, 60, 70, 70},   // clean
    };
    pix::features::remove_ambiguous(matches);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].x1, 60);
}

}  // namespace
