// The in-memory item index: stored rows and path rows, counters kept equal
// to a recount, cloud entries and listings, the pending queue, and the
// counting walks other parts of the program call.
#include "catalogue/item_index_state.h"

#include "catalogue/file_item.h"
#include "catalogue/search.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with an empty index.
// The context must be declared before the index: members are constructed in order of declaration
// and destroyed in reverse, and the index is constructed from the context.
struct Index : testing::Test {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};

    // With the default date and size, the same name gives an equal key on every call, which is how
    // the tests address one row repeatedly. Passing another date or size makes a different key for
    // the same name.
    static te::item_row_key key(const char* name, std::uint64_t modified = 1000, std::int64_t size = 10)
    {
        return {str::string_pool::instance().intern(str::text_range(name)), modified, size};
    }

    // Setting the tag repeatedly adds values rather than replacing the last one, so a set can hold
    // several tags. A null country leaves that property out altogether.
    static prop::set tagged(std::initializer_list<const char*> tags, const char* country = nullptr)
    {
        prop::set set;
        for (const char* tag : tags)
            set.set_string(prop::tag, tag);
        if (country)
            set.set_string(prop::country, country);
        return set;
    }

    static te::image_signature signature(std::uint8_t fill)
    {
        te::image_signature s;
        s.bytes.fill(fill);
        return s;
    }

    // The last argument is the thumbnail, left empty here. Calling this again with the same name
    // replaces the stored row, because date and size are the defaults of key.
    void store(const char* folder, const char* name, const prop::set& properties, std::uint8_t fill = 0)
    {
        index.update_properties(te::folder_path(folder), key(name), properties, signature(fill), {});
    }

    // The counts are copied into an ordered map of strings so that whole results can be compared
    // with ==. Such a comparison also fails when the index returns a value that nothing holds any
    // more.
    static std::map<std::string, int> counts_of(const te::item_index_state& of, const char* key_name)
    {
        std::map<std::string, int> out;
        for (const auto& [value, count] : of.value_counts_of(key_name))
            out[value.c_str()] = count;
        return out;
    }

    // The title is written to the country as well, so the "Country" counter reveals which version
    // of an entry is being counted. File name and size stay the same for one id, so entries that
    // differ only in title share a row key.
    static prop::set cloud_file(const char* id, const char* title)
    {
        prop::set set;
        set.set_string(prop::cloud_account_id, "Cloud-0");
        set.set_string(prop::id, id);
        set.set_string(prop::file_name, std::string(id) + ".jpg");
        set.set_string(prop::title, title);
        set.set_string(prop::country, title);
        set.set_u64_as_real(prop::size, 500);
        return set;
    }
};

TEST_F(Index, UpdateReplacesRowAndCountersEqualRecount)
{
    store("/a", "x.jpg", tagged({"family", "sea"}, "France"), 1);
    store("/a", "y.jpg", tagged({"family"}));
    store("/a", "x.jpg", tagged({"food"}, "Spain"), 2);

    const auto stored = index.find_stored_row(key("x.jpg"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->properties, tagged({"food"}, "Spain"));
    EXPECT_EQ(stored->signature, signature(2));

    // This second index receives only the final rows and never sees a replacement. Equal counters
    // therefore prove that replacing x.jpg took its former tags and country out again before
    // adding the new ones.
    te::item_index_state fresh(context);
    fresh.update_properties(te::folder_path("/a"), key("x.jpg"), tagged({"food"}, "Spain"), {}, {});
    fresh.update_properties(te::folder_path("/a"), key("y.jpg"), tagged({"family"}), {}, {});
    for (const char* name : {"Tag", "Country"})
        EXPECT_EQ(counts_of(index, name), counts_of(fresh, name)) << name;
    // After the first two calls "family" stood at 2 and "sea" at 1. Replacing x.jpg takes one from
    // each and adds "food". "sea" reaches zero and must disappear from the result, not stay with a
    // count of 0.
    EXPECT_EQ((std::map<std::string, int>{{"family", 1}, {"food", 1}}), counts_of(index, "Tag"));
    EXPECT_EQ(index.counter_summary("Tag", "FAMILY").items, 1) << "values count without regard to case";
}

// A row key has no folder in it, so equal name, date and size mean one stored row however many
// folders hold the file. Where the files lie is kept apart in the path rows: three calls here give
// two stored rows and three path rows.
TEST_F(Index, OneStoredRowServesCopiesInTwoFolders)
{
    store("/a", "x.jpg", tagged({"one"}));
    store("/b", "x.jpg", tagged({"one"}));
    store("/a2", "z.jpg", {});
    EXPECT_EQ(index.stored_count(), 2u);
    EXPECT_EQ(index.path_rows().size(), 3u);
    // The folder must match as a whole. Comparing only the beginning of the path would also bring
    // in z.jpg from "/a2".
    const auto in_a = index.rows_of_folder(te::folder_path("/a"));
    ASSERT_EQ(in_a.size(), 1u) << "/a2 is another folder";
    EXPECT_EQ(in_a[0], key("x.jpg"));

    // A move: same name, date and size in a new folder keeps the row.
    store("/c", "x.jpg", tagged({"one"}));
    EXPECT_EQ(index.stored_count(), 2u);
    EXPECT_EQ(index.rows_of_folder(te::folder_path("/c")).size(), 1u);
}

TEST_F(Index, CloudFilesLiveApartFromLocalRows)
{
    const prop::set file = cloud_file("abc", "first");
    // The folder passed along has no effect for a cloud file: no path row appears. The counters
    // are shared with the local rows, though, so its values are counted like theirs.
    index.update_properties(te::folder_path("/ignored"), te::cloud_row_key(file), file, {}, {});
    EXPECT_EQ(index.cloud_count(), 1u);
    EXPECT_EQ(index.stored_count(), 0u);
    EXPECT_TRUE(index.path_rows().empty());

    // The same account and id replace the entry instead of adding one, and "first" leaves the
    // counter as "second" enters it.
    index.update_properties(te::folder_path(), te::cloud_row_key(file), cloud_file("abc", "second"), {}, {});
    EXPECT_EQ(index.cloud_count(), 1u);
    EXPECT_EQ((std::map<std::string, int>{{"second", 1}}), counts_of(index, "Country"));
}

TEST_F(Index, CloudListingKeepsTheValuesTheProgramMaintains)
{
    te::cloud_item_info listed{"Cloud-0", "abc", cloud_file("abc", "old title"), {}};
    // These two values stand for what the program has learned itself. The second listing lacks
    // last_scan and carries media_position as 0; both must survive, so neither an absent value nor
    // a listed 0 may overwrite them.
    listed.properties.set_int(prop::last_scan, 77);
    listed.properties.set_int(prop::media_position, 12);
    index.add_cloud_items({listed});

    te::cloud_item_info again{"Cloud-0", "abc", cloud_file("abc", "new title"), signature(3)};
    again.properties.set_int(prop::media_position, 0);  // a listing never carries these
    index.add_cloud_items({again});

    const te::pending_rows pending = index.take_pending_rows();
    // Both listings give the same row key, so the later queued row takes the place of the earlier
    // one and only the merged state would be written.
    ASSERT_EQ(pending.size(), 1u);
    const prop::set& merged = pending.begin()->second.properties;
    EXPECT_STREQ(merged.get_text(prop::title, ""), "new title");
    EXPECT_EQ(merged.get_int(prop::last_scan, 0), 77);
    EXPECT_EQ(merged.get_int(prop::media_position, 0), 12);
    EXPECT_EQ(pending.begin()->second.signature, signature(3));
    EXPECT_EQ((std::map<std::string, int>{{"new title", 1}}), counts_of(index, "Country"));
}

// A listing that names one file twice, renamed in between, queues a row
// under each name: the first with the first values, the second merged.
TEST_F(Index, ListingOneFileTwiceQueuesEachStateUnderItsKey)
{
    // The value set below is found only in the first entry. Seeing it in the second queued row
    // shows that entries of one call are merged in turn, each with the result of the one before.
    te::cloud_item_info first{"Cloud-0", "abc", cloud_file("abc", "one"), {}};
    first.properties.set_int(prop::last_scan, 5);
    te::cloud_item_info second{"Cloud-0", "abc", cloud_file("abc", "two"), signature(4)};
    second.properties.set_string(prop::file_name, "renamed.jpg");
    index.add_cloud_items({first, second});

    const te::pending_rows pending = index.take_pending_rows();
    // The file name is part of the row key, so the renamed entry is queued beside the first one
    // and does not replace it.
    ASSERT_EQ(pending.size(), 2u);
    // The first queued row must still hold exactly its own values: merging the second entry into
    // the index may not change what was already queued.
    EXPECT_EQ(pending.at(te::cloud_row_key(first.properties)).properties, first.properties);
    const te::pending_row& after = pending.at(te::cloud_row_key(second.properties));
    EXPECT_STREQ(after.properties.get_text(prop::title, ""), "two");
    EXPECT_EQ(after.properties.get_int(prop::last_scan, 0), 5) << "kept from the first";
    EXPECT_EQ(after.signature, signature(4));
    // In the index an entry is known by account and id, not by file name. The rename leaves one
    // entry, and only its last title is counted.
    EXPECT_EQ(index.cloud_count(), 1u);
    EXPECT_EQ((std::map<std::string, int>{{"two", 1}}), counts_of(index, "Country"));
}

TEST_F(Index, PendingQueueKeepsTheLatestRowPerKeyAndWakesTheDatabase)
{
    // This check comes before any change so that the signal seen after the two calls below can
    // only have come from them.
    EXPECT_FALSE(context.events.database_maintenance.try_wait());
    store("/a", "x.jpg", tagged({"first"}));
    store("/a", "x.jpg", tagged({"second"}));
    EXPECT_TRUE(context.events.database_maintenance.try_wait());
    te::pending_rows pending = index.take_pending_rows();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.begin()->second.properties, tagged({"second"}));
    // Taking the rows empties the queue. Whoever takes them has to hand them back if they could
    // not be written, which the second half of this test plays through.
    EXPECT_TRUE(index.take_pending_rows().empty());

    // Rows handed back after a failed write never replace newer ones.
    store("/a", "x.jpg", tagged({"third"}));
    store("/a", "y.jpg", tagged({"y"}));
    te::pending_rows newer = index.take_pending_rows();
    store("/a", "x.jpg", tagged({"fourth"}));
    // By now the rows in "newer" are the older ones, as x.jpg was stored again after they were
    // taken. For x.jpg the queue already has "fourth", so the returned "third" is dropped; y.jpg
    // has no queued row and goes back in. That gives the two rows expected below.
    index.return_pending_rows(std::move(newer));
    pending = index.take_pending_rows();
    EXPECT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending.at(key("x.jpg")).properties, tagged({"fourth"}));
}

TEST_F(Index, RequeueAllQueuesEveryStoredRowWithItsSignature)
{
    // With nothing stored this must leave the queue empty.
    index.requeue_all();
    EXPECT_TRUE(index.take_pending_rows().empty());
    store("/a", "x.jpg", tagged({"t"}), 9);
    store("/a", "y.jpg", {});
    const prop::set cloud = cloud_file("abc", "c");
    index.update_properties(te::folder_path(), te::cloud_row_key(cloud), cloud, {}, {});
    (void)index.take_pending_rows();
    // The updates above queued their rows themselves, and those were taken out just before. What
    // the next call finds can therefore only come from requeueing.
    index.requeue_all();
    const te::pending_rows pending = index.take_pending_rows();
    ASSERT_EQ(pending.size(), 2u) << "local rows only";
    EXPECT_EQ(pending.at(key("x.jpg")).signature, signature(9));
    // A requeued row comes without a thumbnail, while its properties and signature are those in
    // memory. Code that writes such rows must be able to cope with an incomplete thumbnail.
    EXPECT_FALSE(pending.at(key("x.jpg")).thumbnail.is_complete());
}

// A load replaces the stored rows and counts from the beginning, while path rows are left alone.
// The "gone" tag of before.jpg must vanish from the counters, although the path row of that file
// is still there afterwards.
TEST_F(Index, InstallCountsLoadedRowsAndCloudEntriesAnew)
{
    store("/a", "before.jpg", tagged({"gone"}));
    std::vector<te::stored_row> rows{{key("b.jpg"), tagged({"x"}), {}}, {key("a.jpg"), tagged({"x", "y"}), {}}};
    std::vector<te::cloud_item_info> cloud{{"Cloud-0", "abc", cloud_file("abc", "t"), {}}};
    cloud[0].properties.set_string(prop::tag, "x");
    index.install_loaded_rows(std::move(rows), std::move(cloud));
    EXPECT_EQ(index.stored_count(), 2u);
    EXPECT_EQ(index.cloud_count(), 1u);
    // "x" is held by both local rows and by the cloud entry, which gives 3. Cloud entries enter
    // the same counters as local rows.
    EXPECT_EQ((std::map<std::string, int>{{"x", 3}, {"y", 1}}), counts_of(index, "Tag"));
    EXPECT_EQ(index.path_rows().size(), 1u) << "path rows stay";
    EXPECT_TRUE(index.value_counts_of("City").empty());
}

// The counters remember the counters of recent values by key and value bits
// in a bounded table; with more distinct values than it holds, and rows
// loaded, replaced and counted again, every counter must still equal a
// plain recount of the final rows.
TEST_F(Index, CountersEqualAPlainRecountOverManyDistinctValues)
{
    constexpr int row_count = 6000;
    // The round changes tag number, rating and creation date; theme, duration and size stay. For i
    // = 2 the tag goes from "tag14" to "tag15" and the rating from 2 to 3. 7 and 5000 have no
    // common factor, so the first 5000 rows get 5000 different tags and the other 1000 repeat some
    // of them.
    const auto properties_of = [](int i, int round) {
        prop::set set;
        set.set_string(prop::tag, "tag" + std::to_string((i * 7 + round) % 5000));
        set.set_string(prop::tag, "theme" + std::to_string(i % 3));
        set.set_int(prop::rating, (i + round) % 6);
        set.set_int(prop::duration, i % 11);
        set.set_date(prop::created, te::date_t(te::date_t::ticks_per_day * std::uint64_t(150'000 + (i * 13 + round) % 4000)));
        set.set_u64_as_real(prop::size, std::uint64_t(1000 + i * 37));
        return set;
    };
    // Odd rows are pictures and even rows are audio, so the separate photo and audio totals of a
    // summary are both put to use.
    const auto name_of = [](int i) { return "f" + std::to_string(i) + (i % 2 ? ".jpg" : ".mp3"); };
    std::vector<te::stored_row> rows;
    for (int i = 0; i < row_count; ++i)
        rows.push_back({key(name_of(i).c_str(), 1000 + i, 10 + i), properties_of(i, 0), {}});
    index.install_loaded_rows(std::move(rows), {});
    // The keys are the same as in the load, so every second row is replaced in place. Each
    // replacement has to take out the values of round 0 and add those of round 1.
    for (int i = 0; i < row_count; i += 2)
        index.update_properties(te::folder_path("/a"), key(name_of(i).c_str(), 1000 + i, 10 + i), properties_of(i, 1),
                                {}, {});

    // A counter with nothing but one summary behind it, in the shape count_values calls. It does
    // no caching, so it shows what the index should arrive at.
    struct plain_counter {
        te::item_summary summary;
        void add_properties(const te::item_row_key& k, const prop::set& set, bool add)
        {
            summary.add_properties(k, set, add);
        }
    };
    std::map<std::pair<std::string, std::string>, plain_counter> expected;
    // The keys are handed over as C string pointers. Turning them into strings makes the map
    // compare text, so equal values from different sets meet in one counter whatever their
    // addresses.
    struct by_text {
        std::map<std::pair<std::string, std::string>, plain_counter>& into;
        using key_type = std::pair<const char*, const char*>;
        plain_counter& operator[](const key_type& k) { return into[{k.first, k.second}]; }
    } counters{expected};
    for (int i = 0; i < row_count; ++i)
        properties_of(i, 0).count_values(key(name_of(i).c_str(), 1000 + i, 10 + i), counters, true);
    // Even rows have even tag numbers in round 0 and odd ones in round 1, while odd rows have odd
    // ones throughout. Every even tag, such as "tag14", thus ends with no row holding it but
    // remains in this map, so the index is also compared for values that were fully removed.
    for (int i = 0; i < row_count; i += 2) {
        properties_of(i, 0).count_values(key(name_of(i).c_str(), 1000 + i, 10 + i), counters, false);
        properties_of(i, 1).count_values(key(name_of(i).c_str(), 1000 + i, 10 + i), counters, true);
    }

    // Guards the test itself. If the formulas above were changed to give fewer values, the bounded
    // table might hold them all and the case of an entry being pushed out would no longer be
    // tried.
    ASSERT_GT(expected.size(), 5000u) << "more values than the index keeps at hand";
    for (const auto& [value, counter] : expected) {
        const te::item_summary got = index.counter_summary(value.first.c_str(), value.second.c_str());
        const te::item_summary& want = counter.summary;
        ASSERT_EQ(std::tie(got.items, got.photos, got.audio, got.photo_bytes, got.audio_bytes, got.total_bytes,
                           got.duration),
                  std::tie(want.items, want.photos, want.audio, want.photo_bytes, want.audio_bytes, want.total_bytes,
                           want.duration))
            << value.first << " " << value.second;
        EXPECT_EQ(got.latest_created, want.latest_created) << value.first << " " << value.second;
        EXPECT_EQ(got.latest_modified, want.latest_modified) << value.first << " " << value.second;
    }
}

// Summaries walk a copy of the path rows joined with their stored rows; it
// must follow every change of either, and never point into stored rows
// that a load replaced.
TEST_F(Index, SummariesFollowEveryChangeOfPathsAndStoredRows)
{
    const te::search_t sea = te::search_t::parse("#sea -@video");
    // The lambda asks the index anew on each call, so each expectation below sees the state left
    // by the line before it. The result counts matching path rows, not stored rows.
    const auto summary = [&] { return index.summary_of(sea).items; };
    store("/a", "x.jpg", tagged({"sea"}));
    store("/a", "y.jpg", tagged({"hill"}));
    EXPECT_EQ(summary(), 1);
    store("/a", "y.jpg", tagged({"sea"}));  // replaced in place
    EXPECT_EQ(summary(), 2);
    store("/b", "x.jpg", tagged({"sea"}));  // a second path row for one stored row
    EXPECT_EQ(summary(), 3);
    // The changed date gives a new key, but folder and name are the same. The path row in "/a"
    // must switch to the new key instead of being joined by a second one, so the sum stays at 3
    // and does not become 4.
    index.update_properties(te::folder_path("/a"), key("y.jpg", 2000), tagged({"sea"}), {}, {});  // a new key
    EXPECT_EQ(summary(), 3);

    // The new list replaces all path rows, those of "/a" and "/b" included. Only x.jpg has a
    // stored row with a fitting key; gone.jpg has none yet.
    index.replace_paths({{te::folder_path("/c"), key("x.jpg")}, {te::folder_path("/c"), key("gone.jpg")}});
    EXPECT_EQ(summary(), 1) << "a path row without a stored row counts nothing";
    store("/c", "gone.jpg", tagged({"sea"}));
    EXPECT_EQ(summary(), 2) << "its stored row arrived";

    index.install_loaded_rows({{key("x.jpg"), tagged({"hill"}), {}}}, {});
    EXPECT_EQ(summary(), 0) << "the loaded rows replace the stored ones";
    // Only stored rows change here. The two path rows of "/c" still carry the fitting keys, so
    // joining them again with the new rows gives 2.
    index.install_loaded_rows({{key("x.jpg"), tagged({"sea"}), {}}, {key("gone.jpg"), tagged({"sea"}), {}}}, {});
    EXPECT_EQ(summary(), 2);
}

// A large collection is summed in parts on several threads; the sum must
// be the one adding its matching rows one by one gives.
TEST_F(Index, SummaryOfALargeCollectionEqualsTheSumOfItsRows)
{
    constexpr int row_count = 90'000;
    std::vector<te::stored_row> rows;
    std::vector<std::pair<te::folder_path, te::item_row_key>> paths;
    te::item_summary expected;
    const std::uint64_t today = te::date_t::now().day_number();
    for (int i = 0; i < row_count; ++i) {
        const te::item_row_key k = key(("p" + std::to_string(i) + ".jpg").c_str(), 1000 + i, 10 + i);
        prop::set set = tagged({i % 7 == 0 ? "sea" : "hill"});
        // The day lies between yesterday and 9000 days before today, so no date is in the future.
        // For i = 7 it is 217 days before yesterday. Spreading the dates this way keeps the latest
        // one from simply belonging to the last row.
        set.set_date(prop::created, te::date_t(te::date_t::ticks_per_day * (today - 1 - (i * 31) % 9000)));
        set.set_u64_as_real(prop::size, std::uint64_t(100 + i));
        const te::folder_path folder(i % 2 ? "/a" : "/b");
        // Every seventh row has the tag "sea", 12858 of the 90,000. The row must be added to the
        // expected sum here, before its property set is moved into the rows; afterwards the set
        // may no longer be read.
        if (i % 7 == 0)
            expected.add_file(te::file_path(folder, k.name.range().view()), set);
        rows.push_back({k, std::move(set), {}});
        paths.emplace_back(folder, k);
    }
    index.install_loaded_rows(std::move(rows), {});
    // The summary walks path rows, so the stored rows alone would count nothing. Each row gets one
    // path row, which makes the number of matches equal to the number of rows added to the
    // expected sum.
    index.replace_paths(paths);
    const te::item_summary summary = index.summary_of(te::search_t::parse("#sea -@video"));  // two terms: a walk
    // Partial sums may be joined in any order without changing these fields, as they are totals
    // and latest dates.
    EXPECT_EQ(summary.items, expected.items);
    EXPECT_EQ(summary.photos, expected.photos);
    EXPECT_EQ(summary.photo_bytes, expected.photo_bytes);
    EXPECT_EQ(summary.total_bytes, expected.total_bytes);
    EXPECT_EQ(summary.latest_created, expected.latest_created);
    EXPECT_EQ(summary.latest_modified, expected.latest_modified);
}

TEST_F(Index, CountingWalksOfTheSuggestions)
{
    store("/A", "1.jpg", tagged({"family"}));
    store("/A", "2.jpg", tagged({"family"}));
    store("/A", "3.jpg", tagged({"family", "food"}));
    store("/B", "4.jpg", tagged({"food"}));
    std::unordered_map<std::string, int> tags;
    index.distinct_values(prop::tag, tags);
    EXPECT_EQ(tags, (std::unordered_map<std::string, int>{{"family", 3}, {"food", 2}}));

    // The map starts with a count for "/A" to show that the walk adds to what the caller passes
    // in: 10 + 3 gives 13. "/B" has no entry yet and is created with 1.
    std::unordered_map<std::string, int> folders{{"/A", 10}};
    index.count_values(folders);
    EXPECT_EQ(folders, (std::unordered_map<std::string, int>{{"/A", 13}, {"/B", 1}}));

    prop::value_word_counts words;
    index.count_value_words(words);
    EXPECT_EQ((words[{"Tag", "family"}]), 3);
    // One side is found by walking the rows, the other is read from the counters kept up to date
    // with each change. Comparing whole maps catches any value that only one of them knows.
    EXPECT_EQ(index.value_counts(), words) << "the counters give what the walk counts";

    // Storing 3.jpg again without "family" must lower the count from 3 to 2. Counters that only
    // ever went up would still say 3.
    store("/A", "3.jpg", tagged({"food"}));
    EXPECT_EQ(index.value_counts().at({"Tag", "family"}), 2) << "a value counts the files holding it now";
}

TEST_F(Index, GenerationMovesOnWithEveryChange)
{
    std::uint64_t seen = index.generation();
    // Remembers the number it has just read, so each call answers only for what happened since the
    // previous one. Leaving out a call would let an earlier change pass as the effect of a later
    // one.
    const auto moved = [&] {
        const std::uint64_t now = index.generation();
        const bool changed = now != seen;
        seen = now;
        return changed;
    };
    store("/a", "1.jpg", tagged({"sea"}));
    EXPECT_TRUE(moved()) << "a new row";
    store("/a", "1.jpg", tagged({"hill"}));
    EXPECT_TRUE(moved()) << "a changed row";
    index.replace_paths({{te::folder_path("/b"), key("1.jpg")}});
    EXPECT_TRUE(moved()) << "new path rows";
    index.add_cloud_items({{"Cloud-0", "c1", cloud_file("c1", "Paris"), {}}});
    EXPECT_TRUE(moved()) << "a cloud listing";
    // An empty load counts as a change too, since it throws away the stored rows and cloud entries
    // that were there.
    index.install_loaded_rows({}, {}, 0);
    EXPECT_TRUE(moved()) << "a load";
    (void)index.value_counts();
    (void)index.path_rows();
    (void)index.take_pending_rows();
    EXPECT_FALSE(moved()) << "reading and taking the pending rows change nothing";
}

TEST_F(Index, MissingFlagsFollowTheLastListing)
{
    store("/a", "kept.jpg", {});
    store("/a", "gone.jpg", {});
    // The names passed are those the folder still contains; a path row of that folder whose name
    // is not among them is marked missing, not removed.
    index.mark_missing(te::folder_path("/a"), {str::string_pool::instance().intern(str::text_range("kept.jpg"))});
    for (const auto& row : index.path_rows())
        EXPECT_EQ(row.missing, std::string(row.key.name.c_str()) == "gone.jpg") << row.key.name.c_str();
    store("/a", "gone.jpg", tagged({"t"}));
    // The name is turned into a string first, as comparing the two C strings with == would compare
    // addresses instead of text. Storing gone.jpg again changed its tags, yet its flag must still
    // be set: only a listing decides whether a file is there.
    for (const auto& row : index.path_rows())
        EXPECT_EQ(row.missing, std::string(row.key.name.c_str()) == "gone.jpg") << "an update leaves the flag";
}

}  // namespace
