// The duplicate finder counts exactly what testing every result file against
// every candidate counts: on random sets of near copies, songs, shots and
// shared names; on a burst of shots whose neighbours look alike; on
// signatures that sit at the similarity bound or crowd together; and on
// thousands of copies of one picture, which it must count without a set of
// paths per file. A stopped finder leaves the counts alone.
#include "catalogue/duplicate_finder.h"

#include "catalogue/duplicate_keys.h"
#include "catalogue/file_item.h"
#include "foundation/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

namespace {

struct candidate {
    te::file_path path;
    prop::set properties;
    te::image_signature signature;
    std::uint64_t size = 0;
    bool in_result = false;  // read into a result file
};

struct library {
    std::vector<std::shared_ptr<te::file_item>> files;  // the result
    std::vector<candidate> candidates;                   // everything indexed, the result included
};

std::shared_ptr<te::file_item> result_file(const candidate& c)
{
    auto file = std::make_shared<te::file_item>(te::listed_file{c.path, 0, c.size, {}, {}});
    for (const prop::key_val& e : c.properties)
        file->properties.insert(e);
    file->signature = c.signature;
    return file;
}

bool same_texts(const char* a, const char* b) { return str::icmp(a, b) == 0; }

// Rules 1 to 4, pair by pair.
bool matches(const te::file_item& file, const candidate& c)
{
    if (c.path.name() == file.name && c.size == file.size)
        return true;
    const bool pictured = file.kind == te::file_kind::photo || file.kind == te::file_kind::video;
    if (pictured && !file.signature.is_empty() && !c.signature.is_empty()
        && te::signature_is_similar(file.signature, c.signature))
        return true;
    const auto song = te::song_texts::of(file.properties);
    const auto other_song = te::song_texts::of(c.properties);
    if (song && other_song && same_texts(song->artist, other_song->artist) && same_texts(song->title, other_song->title))
        return true;
    const auto shot = te::shot_texts::of(file.properties);
    const auto other_shot = te::shot_texts::of(c.properties);
    return shot && other_shot && shot->day == other_shot->day && same_texts(shot->camera, other_shot->camera)
           && same_texts(shot->name, other_shot->name);
}

// For each result file, the number of distinct paths among the candidates
// it matches, trying every candidate.
std::vector<int> every_pair_counts(const library& l)
{
    // Each candidate's path as a number, the same for the same path, so
    // that a pair costs no string compared or copied.
    std::map<std::string, std::size_t> numbers;
    std::vector<std::size_t> number_of;
    for (const candidate& c : l.candidates)
        number_of.push_back(numbers.emplace(c.path.str(), numbers.size()).first->second);
    std::vector<int> out;
    std::vector<bool> counted(numbers.size());
    for (const auto& file : l.files) {
        std::fill(counted.begin(), counted.end(), false);
        int count = 0;
        for (std::size_t i = 0; i < l.candidates.size(); ++i) {
            if (counted[number_of[i]] || !matches(*file, l.candidates[i]))
                continue;
            counted[number_of[i]] = true;
            ++count;
        }
        out.push_back(count);
    }
    return out;
}

// How the result files reach the finder as candidates: in the list, as any
// other; or through add_result_files, the list holding the other paths and
// names only.
enum class own_files { listed, added };

std::vector<int> finder_counts(const library& l, std::stop_token stop = {}, own_files own = own_files::listed)
{
    te::duplicate_finder finder(l.files, stop);
    for (const candidate& c : l.candidates) {
        finder.add_by_name_and_size(c.path, c.path.name(), c.size);
        if (own == own_files::listed || !c.in_result)
            finder.add_candidate(c.path, c.properties, c.signature);
    }
    if (own == own_files::added)
        finder.add_result_files();
    finder.apply();
    std::vector<int> out;
    for (const auto& file : l.files)
        out.push_back(file->duplicates);
    return out;
}

te::image_signature random_signature(std::mt19937& random)
{
    te::image_signature s;
    const int contrast = 20 + static_cast<int>(random() % 236);
    for (auto& b : s.bytes)
        b = static_cast<std::uint8_t>(random() % (contrast + 1));
    return s;
}

// `s` with up to `changes` bytes moved by up to `reach` either way.
te::image_signature nudged(te::image_signature s, std::mt19937& random, int changes, int reach)
{
    for (int k = static_cast<int>(random() % (changes + 1)); k > 0; --k) {
        auto& b = s.bytes[random() % 64];
        b = static_cast<std::uint8_t>(std::clamp(int(b) + int(random() % (2 * reach + 1)) - reach, 0, 255));
    }
    return s;
}

// Clusters of near copies; songs, shots and names drawn from small pools,
// so that every rule pairs files; candidates outside the result, some at
// a result file's path with another signature.
library random_library(std::uint32_t seed, int clusters)
{
    std::mt19937 random(seed);
    const char* artists[] = {"", "Band", "BAND", "Other"};
    const char* titles[] = {"Song", "song", "Tune"};
    const char* cameras[] = {"", "X100V", "x100v"};
    const char* names[] = {"IMG_1.JPG", "img_1.jpg", "IMG_2.JPG", "clip.mp4", "a.mp3"};
    const std::uint64_t days[] = {0, 150'000, 150'001};
    library l;
    for (int cluster = 0; cluster < clusters; ++cluster) {
        const te::image_signature base = random() % 8 == 0 ? te::image_signature{} : random_signature(random);
        for (int copy = static_cast<int>(random() % 6); copy >= 0; --copy) {
            candidate c;
            const char* name = names[random() % 5];
            c.path = te::file_path(te::folder_path("/lib/f" + std::to_string(random() % 40)), name);
            c.size = 10 + random() % 3;
            c.signature = nudged(base, random, 12, 20);
            c.properties.set_string(prop::file_name, name);
            if (const char* artist = artists[random() % 4]; *artist)
                c.properties.set_string(prop::album_artist, artist);
            c.properties.set_string(prop::title, titles[random() % 3]);
            if (const char* camera = cameras[random() % 3]; *camera)
                c.properties.set_string(prop::camera, camera);
            if (const std::uint64_t day = days[random() % 3])
                c.properties.set_date(prop::created, te::date_t(day * te::date_t::ticks_per_day));
            const bool in_result = random() % 3 != 0;
            const bool seen = std::any_of(l.files.begin(), l.files.end(),
                                          [&](const auto& f) { return f->path() == c.path; });
            if (in_result && !seen) {
                l.files.push_back(result_file(c));
                c.in_result = true;
            }
            if (random() % 5 == 0) {
                candidate twin = c;  // the same path, read again with another signature
                twin.in_result = false;
                twin.signature = nudged(c.signature, random, 3, 30);
                l.candidates.push_back(twin);
            }
            l.candidates.push_back(std::move(c));
        }
    }
    return l;
}

TEST(DuplicateFinder, RandomLibrariesCountWhatEveryPairCounts)
{
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const library l = random_library(seed, 400);
        const std::vector<int> expected = every_pair_counts(l);
        ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](int n) { return n > 1; }), 50)
            << "the library holds copies";
        EXPECT_EQ(finder_counts(l), expected);
        EXPECT_EQ(finder_counts(l, {}, own_files::added), expected);
    }
}

// Signatures the index cannot tell apart cheaply: pairs at the bound
// (squared gaps 2221 and 2222), crowds of low-contrast signatures within
// reach of many others, permutations of one signature's bytes (equal in
// every byte statistic) and empty signatures.
TEST(DuplicateFinder, AdversarialSignaturesCountWhatEveryPairCounts)
{
    std::mt19937 random(7);
    library l;
    const auto add = [&](const te::image_signature& s) {
        candidate c;
        c.path = te::file_path(te::folder_path("/adversarial"), "p" + std::to_string(l.candidates.size()) + ".jpg");
        c.size = l.candidates.size();
        c.signature = s;
        l.files.push_back(result_file(c));
        l.candidates.push_back(std::move(c));
    };
    te::image_signature base;
    base.bytes.fill(100);
    for (int extra : {0, 1}) {  // 45 x 49 + 4 x 4 = 2221, + 1 = 2222
        te::image_signature far = base;
        for (int i = 0; i < 45; ++i)
            far.bytes[i] = 107;
        for (int i = 45; i < 49; ++i)
            far.bytes[i] = 98;
        far.bytes[49] = static_cast<std::uint8_t>(100 + extra);
        add(far);
    }
    add(base);
    for (int i = 0; i < 1500; ++i) {
        te::image_signature low;
        for (auto& b : low.bytes)
            b = static_cast<std::uint8_t>(random() % 12);
        add(low);
    }
    te::image_signature shuffled = random_signature(random);
    for (int i = 0; i < 300; ++i) {
        std::shuffle(shuffled.bytes.begin(), shuffled.bytes.end(), random);
        add(shuffled);
        add(nudged(shuffled, random, 4, 6));
    }
    for (int i = 0; i < 20; ++i)
        add({});
    EXPECT_EQ(finder_counts(l), every_pair_counts(l));
}

// A burst: each shot a small step from the one before, so that a shot looks
// like its neighbours and not like shots far along; same camera and day,
// each its own name.
TEST(DuplicateFinder, BurstFolderCountsWhatEveryPairCounts)
{
    std::mt19937 random(11);
    library l;
    te::image_signature shot = random_signature(random);
    for (int i = 0; i < 1200; ++i) {
        shot = nudged(shot, random, 6, 8);
        candidate c;
        const std::string name = "BURST_" + std::to_string(i) + ".JPG";
        c.path = te::file_path(te::folder_path("/burst"), name);
        c.size = 5000 + i;
        c.signature = shot;
        c.properties.set_string(prop::camera, "X100V");
        c.properties.set_string(prop::file_name, name);
        c.properties.set_date(prop::created, te::date_t(150'000 * te::date_t::ticks_per_day));
        l.files.push_back(result_file(c));
        l.candidates.push_back(std::move(c));
    }
    const std::vector<int> expected = every_pair_counts(l);
    ASSERT_GT(*std::max_element(expected.begin(), expected.end()), 5) << "neighbours look alike";
    ASSERT_LT(*std::min_element(expected.begin(), expected.end()), 1000) << "the ends do not";
    EXPECT_EQ(finder_counts(l), expected);
}

// 10,000 copies of one picture under other names, and the same picture
// stored at 500 paths outside the result, 100 near copies and 100 others:
// every copy counts all copies, stored and near ones.
TEST(DuplicateFinder, TenThousandIdenticalSignaturesCountEveryCopy)
{
    std::mt19937 random(5);
    const te::image_signature picture = random_signature(random);
    te::image_signature near = picture;
    near.bytes[3] = static_cast<std::uint8_t>(picture.bytes[3] < 128 ? picture.bytes[3] + 20 : picture.bytes[3] - 20);
    te::image_signature other = picture;
    other.bytes[3] = static_cast<std::uint8_t>(picture.bytes[3] < 128 ? picture.bytes[3] + 60 : picture.bytes[3] - 60);
    library l;
    // Names repeat across folders, sizes do not.
    const auto add = [&](const std::string& folder, int i, const te::image_signature& s, bool in_result) {
        candidate c;
        c.path = te::file_path(te::folder_path(folder), "copy " + std::to_string(i) + ".jpg");
        c.size = std::hash<std::string>()(folder);
        c.signature = s;
        c.in_result = in_result;
        if (in_result)
            l.files.push_back(result_file(c));
        l.candidates.push_back(std::move(c));
    };
    for (int i = 0; i < 10'000; ++i)
        add("/copies", i, picture, true);
    for (int i = 0; i < 500; ++i)
        add("/stored", i, picture, false);
    for (int i = 0; i < 100; ++i)
        add("/near", i, near, false);
    for (int i = 0; i < 100; ++i)
        add("/other", i, other, false);
    for (const own_files own : {own_files::listed, own_files::added}) {
        const std::vector<int> counts = finder_counts(l, {}, own);
        EXPECT_EQ(std::count(counts.begin(), counts.end(), 10'600), 10'000);
    }
}

TEST(DuplicateFinder, StoppedFinderLeavesCountsAlone)
{
    library l = random_library(4, 50);
    for (const auto& file : l.files)
        file->duplicates = -1;
    std::stop_source stop;
    stop.request_stop();
    const std::vector<int> counts = finder_counts(l, stop.get_token());
    EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](int n) { return n == -1; }));
}

}  // namespace
