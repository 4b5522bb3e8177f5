// The signature index finds exactly what comparing every pair finds, also
// for signatures at the similarity bound, for gaps spread so that coarse
// views of the bytes hide them, among many that share their contrast, among
// copies of one signature, among signatures of pictures (which spread along
// few directions, where the tree's boxes do the pruning), in sets large
// enough that its subtrees are built on several threads, and in sets too
// small for its tree. Its order holds every filed signature once.
#include "catalogue/signature_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::uint32_t> every_pair_answer(const std::vector<te::image_signature>& filed,
                                             const te::image_signature& asked)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < filed.size(); ++i)
        if (te::signature_is_similar(asked, filed[i]))
            out.push_back(static_cast<std::uint32_t>(i));
    return out;
}

std::vector<std::uint32_t> index_answer(const te::signature_index& index, const te::image_signature& asked)
{
    std::vector<std::uint32_t> out;
    index.find_similar(asked, out);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<const te::image_signature*> pointers(const std::vector<te::image_signature>& signatures)
{
    std::vector<const te::image_signature*> out;
    for (const auto& s : signatures)
        out.push_back(&s);
    return out;
}

// A seeded set: pictures of random contrast, a third of them low (so that
// many lie close in every coarse view), each fifth a near copy of the one
// before, with gaps spread up to and beyond the similarity bound.
std::vector<te::image_signature> seeded_set(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<te::image_signature> out;
    for (std::size_t i = 0; i < count; ++i) {
        te::image_signature s;
        if (i % 5 == 4) {
            s = out.back();
            const int changed = static_cast<int>(random() % 64);
            for (int j = 0; j < changed; ++j) {
                auto& byte = s.bytes[random() % 64];
                byte = static_cast<std::uint8_t>(std::clamp(int(byte) + int(random() % 15) - 7, 0, 255));
            }
        } else {
            const int contrast = i % 3 == 0 ? 10 + static_cast<int>(random() % 20) : static_cast<int>(random() % 256);
            for (auto& byte : s.bytes)
                byte = static_cast<std::uint8_t>(random() % (contrast + 1));
        }
        out.push_back(s);
    }
    return out;
}

// The signature of a made-up 24 x 24 grey scene: a slope and a few flat
// blobs drawn from `scene`, pixel noise from `noise` (a copy saved again is
// the same scene with other noise).
te::image_signature signature_index_scene(std::uint32_t scene, std::uint32_t noise)
{
    constexpr int side = 24;
    std::mt19937 shape(scene);
    std::mt19937 grain(noise);
    const float base = float(shape() % 200);
    const float slope = float(int(shape() % 200) - 100) / 100.f;
    std::vector<std::uint8_t> pixels(side * side * 4, 255);
    struct blob {
        float x, y, r, grey;
    };
    std::vector<blob> blobs(1 + shape() % 5);
    for (blob& b : blobs)
        b = {float(shape() % side), float(shape() % side), float(2 + shape() % (side / 2)), float(shape() % 256)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float grey = base + slope * float(x + y);
            for (const blob& b : blobs)
                if (std::hypot(float(x) - b.x, float(y) - b.y) < b.r)
                    grey = b.grey;
            grey += float(int(grain() % 9) - 4);
            std::uint8_t* p = &pixels[std::size_t(y * side + x) * 4];
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::clamp(grey, 0.f, 255.f));
        }
    return pix::calc_signature(pixels.data(), side, side * 4);
}

// 3000 signatures of pictures, each fourth saved again; scenes repeat
// across the set, so that some signatures have several near copies.
std::vector<te::image_signature> pictures_set()
{
    std::vector<te::image_signature> filed;
    for (std::uint32_t i = 0; i < 3000; ++i)
        filed.push_back(signature_index_scene(i % 4 == 3 ? i - 1 : i % 2500, i));
    return filed;
}

// One filed set, asked for a spread sample of what it holds (each `step`-th)
// and for the signatures of `strangers`, which it does not hold.
struct whole_set_case {
    const char* name;  // a GoogleTest name
    std::vector<te::image_signature> (*filed)();
    std::size_t step;
    std::vector<te::image_signature> (*strangers)();
    std::size_t least_similar_pairs;  // proof that the set holds near copies
};

std::ostream& operator<<(std::ostream& out, const whole_set_case& c)
{
    return out << c.name;
}

const whole_set_case whole_set_cases[] = {
    {"Pictures", pictures_set, 1, [] { return std::vector<te::image_signature>(); }, 500},
    // Large enough that the top of the tree is built first and the
    // subtrees below it apart.
    {"LargeSet", [] { return seeded_set(40'000, 31); }, 131, [] { return std::vector<te::image_signature>(); }, 20},
    {"SeededSetAndStrangers", [] { return seeded_set(3000, 17); }, 7, [] { return seeded_set(600, 99); }, 100},
};

class SignatureIndexSet : public testing::TestWithParam<whole_set_case> {};

TEST_P(SignatureIndexSet, FindsExactlyWhatEveryPairFindsAndOrdersEverySignatureOnce)
{
    const whole_set_case& c = GetParam();
    const auto filed = c.filed();
    const te::signature_index index(pointers(filed));
    std::size_t similar_pairs = 0;
    for (const auto& asked : c.strangers()) {
        const auto expected = every_pair_answer(filed, asked);
        similar_pairs += expected.size();
        ASSERT_EQ(index_answer(index, asked), expected);
    }
    for (std::size_t i = 0; i < filed.size(); i += c.step) {
        const auto expected = every_pair_answer(filed, filed[i]);
        similar_pairs += expected.size() - 1;
        ASSERT_EQ(index_answer(index, filed[i]), expected) << i;
    }
    EXPECT_GT(similar_pairs, c.least_similar_pairs) << "the set holds near copies";
    std::vector<std::uint32_t> order = index.order();
    std::sort(order.begin(), order.end());
    ASSERT_EQ(order.size(), filed.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i], i);
}

INSTANTIATE_TEST_SUITE_P(Sets, SignatureIndexSet, testing::ValuesIn(whole_set_cases),
                         [](const testing::TestParamInfo<whole_set_case>& info) { return std::string(info.param.name); });

TEST(SignatureIndex, EveryFiledSignatureFindsWhatEveryPairFinds)
{
    // Sets below and above the size at which the index builds its tree,
    // and one of many copies of a few signatures.
    auto copies = seeded_set(40, 41);
    for (std::size_t i = 0; copies.size() < 3000; ++i)
        copies.push_back(copies[i % 40]);
    const std::vector<te::image_signature> sets[] = {seeded_set(30, 23), seeded_set(3000, 29), copies};
    for (const auto& filed : sets) {
        SCOPED_TRACE(filed.size());
        const te::signature_index index(pointers(filed));
        std::size_t similar_pairs = 0;
        for (const auto& asked : filed) {
            const auto expected = every_pair_answer(filed, asked);
            similar_pairs += expected.size() - 1;
            ASSERT_EQ(index_answer(index, asked), expected);
            ASSERT_TRUE(index.has_similar(asked));
        }
        if (filed.size() > 100) {
            EXPECT_GT(similar_pairs, 100u) << "the set holds near copies";
        }
    }
}

// Pairs whose gaps are spread so that sums over many bytes (what a
// projection reads) hide them or show them at their largest: still
// similar, so a filter one short would lose them. Each second signature is
// built from the first by adding `gaps` to its bytes in order.
TEST(SignatureIndex, PairsAtEachFilterBoundAreFound)
{
    struct bound_case {
        const char* name;
        std::vector<int> gaps;
    };
    const auto repeat = [](std::vector<int> gaps, int count, int gap) {
        gaps.insert(gaps.end(), count, gap);
        return gaps;
    };
    // 56 x 36 + 8 x 25 = 2216: absolute gaps and byte sums 376 apart.
    const auto spread = repeat(repeat({}, 56, 6), 8, 5);
    // 10 x 81 + 22 x 64 = 2218, all in the first 32 bytes: their absolute
    // gaps sum to 266.
    const auto first_half = repeat(repeat({}, 10, 9), 22, 8);
    std::vector<int> mixed_signs = spread;
    for (std::size_t i = 0; i < mixed_signs.size(); i += 2)
        mixed_signs[i] = -mixed_signs[i];
    const bound_case cases[] = {
        {"gaps spread evenly, byte sums 376 apart", spread},
        {"gaps crowded into the first half", first_half},
        {"gaps spread evenly, byte sums equal", mixed_signs},
    };
    for (const bound_case& c : cases) {
        te::image_signature low;
        low.bytes.fill(120);
        te::image_signature high = low;
        for (std::size_t i = 0; i < c.gaps.size(); ++i)
            high.bytes[i] = static_cast<std::uint8_t>(low.bytes[i] + c.gaps[i]);
        ASSERT_TRUE(te::signature_is_similar(low, high)) << c.name;
        // Filler, some of it similar to one of the two; small amounts are
        // read whole, larger ones through the tree.
        for (const std::size_t filler : {40u, 41u, 200u, 1500u}) {
            std::vector<te::image_signature> filed = seeded_set(filler, 5);
            filed.push_back(low);
            filed.push_back(high);
            const auto high_at = static_cast<std::uint32_t>(filed.size() - 1);
            const te::signature_index index(pointers(filed));
            const auto from_low = index_answer(index, low);
            EXPECT_TRUE(std::binary_search(from_low.begin(), from_low.end(), high_at)) << c.name << ", " << filler;
            EXPECT_EQ(index_answer(index, low), every_pair_answer(filed, low)) << c.name << ", " << filler;
            EXPECT_EQ(index_answer(index, high), every_pair_answer(filed, high)) << c.name << ", " << filler;
        }
    }
}

TEST(SignatureIndex, SquaredGapsOf2221AreSimilarAnd2222AreNot)
{
    // Gaps spread over many bytes, so that only the exact test tells the
    // two apart: 45 gaps of 7 and 4 of 2 make 2221; one more gap of 1, 2222.
    te::image_signature base;
    base.bytes.fill(100);
    te::image_signature at_bound = base;
    te::image_signature past_bound = base;
    for (int i = 0; i < 45; ++i)
        at_bound.bytes[i] = past_bound.bytes[i] = 107;
    for (int i = 45; i < 49; ++i)
        at_bound.bytes[i] = past_bound.bytes[i] = 98;
    past_bound.bytes[49] = 101;
    const std::vector<te::image_signature> filed{at_bound, past_bound, base};
    const te::signature_index index(pointers(filed));
    EXPECT_EQ(index_answer(index, base), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(index_answer(index, past_bound), every_pair_answer(filed, past_bound));
}

TEST(SignatureIndex, EmptyIndexFindsNothing)
{
    const te::signature_index index({});
    te::image_signature asked;
    asked.bytes.fill(1);
    EXPECT_TRUE(index_answer(index, asked).empty());
    EXPECT_FALSE(index.has_similar(asked));
}

}  // namespace
