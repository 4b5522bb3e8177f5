// The signature index finds exactly what comparing every pair finds, also
// for signatures at the similarity bound and among many that share their
// contrast (the case its filters cannot separate).
#include "catalogue/signature_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

TEST(SignatureIndex, FindsExactlyWhatEveryPairFinds)
{
    const auto filed = seeded_set(3000, 17);
    const te::signature_index index(pointers(filed));
    std::size_t similar_pairs = 0;
    for (const auto& asked : seeded_set(600, 99)) {
        const auto expected = every_pair_answer(filed, asked);
        similar_pairs += expected.size();
        ASSERT_EQ(index_answer(index, asked), expected);
    }
    for (std::size_t i = 0; i < filed.size(); i += 7) {
        const auto expected = every_pair_answer(filed, filed[i]);
        similar_pairs += expected.size() - 1;
        ASSERT_EQ(index_answer(index, filed[i]), expected) << i;
    }
    EXPECT_GT(similar_pairs, 100u) << "the set holds near copies";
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
}

}  // namespace
