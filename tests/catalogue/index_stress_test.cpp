// Writers, readers and the database thread on one item index at once; run
// under the tsan preset to prove the locking. At the end the file and the
// counters agree with what the writers wrote.
#include "catalogue/database.h"
#include "catalogue/file_item.h"
#include "catalogue/search.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Runs six threads beside the test's own on one item index: three write rows, one adds cloud items
// and two read, while the test thread flushes to the database. The counter `running` holds the
// number of writing threads still at work, and the readers and the flushing loop go on until it is
// 0. After the join a last flush completes the file, which a second, empty index then loads for
// comparison with the first.
constexpr int writers = 3;
constexpr int rows_per_writer = 150;

te::item_row_key key_of(int writer, int row)
{
    // Rows 1, 51 and 101 of writer 0 all give "w0_1.jpg" with the same other key fields, so 150
    // writes leave 50 rows per writer.
    const std::string name = "w" + std::to_string(writer) + "_" + std::to_string(row % 50) + ".jpg";
    return {str::string_pool::instance().intern(str::text_range(name)), 1000, 10};
}

prop::set properties_of(int writer, int row)
{
    prop::set set;
    // Seven does not divide 50, so writing a key again changes its tag: rows 1, 51 and 101 carry
    // tag1, tag2 and tag3. The counters must drop the old value as they add the new one.
    set.set_string(prop::tag, "tag" + std::to_string(row % 7));
    set.set_string(prop::country, writer % 2 ? "France" : "Spain");
    set.set_int(prop::rating, 1 + row % 5);
    return set;
}

// Reads `index` the ways the views do (a stored row, value counts, a
// summary, duplicates, folder counts) until `running` is 0; `reads` adds
// up what they found.
void read_while_running(te::item_index_state& index, const std::atomic<int>& running, std::atomic<long>& reads)
{
    te::listed_file listed{te::file_path("/w0/w0_1.jpg"), 0, 10, te::date_t(1000), te::date_t(1000)};
    std::vector<std::shared_ptr<te::file_item>> files{std::make_shared<te::file_item>(listed)};
    te::search_t query;
    query.add_property(
        prop::key_val::of_text(prop::country, str::string_pool::instance().intern(str::text_range("France"))));
    while (running.load() > 0) {
        (void)index.find_stored_row(key_of(1, 3));
        reads += static_cast<long>(index.value_counts_of("Tag").size());
        reads += index.summary_of(query).items;
        index.find_duplicates(files);
        std::unordered_map<std::string, int> folders;
        index.count_values(folders);
    }
}

TEST(IndexStress, WritersReadersAndFlushesAgree)
{
    test_support::temp_folder dir;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::database db(index, context);
    db.open(te::folder_path(dir.path()), te::metadata_cache_name);
    ASSERT_TRUE(db.is_open());

    // Set before a thread starts, so that no reader can find 0 and leave early: three row writers
    // and the cloud thread make 4.
    std::atomic<int> running{writers + 1};
    std::vector<std::thread> threads;
    // The writer number is captured by value, as the loop changes it while the threads run.
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int r = 0; r < rows_per_writer; ++r) {
                te::image_signature signature;
                signature.bytes.fill(static_cast<std::uint8_t>(r));
                index.update_properties(te::folder_path("/w" + std::to_string(w)), key_of(w, r),
                                        properties_of(w, r), signature, {});
            }
            // Counted down after the last write, so 0 means that no more writes will come.
            --running;
        });
    threads.emplace_back([&] {
        // Forty rounds over ten ids: each item is added four times, and 10 cloud items must
        // remain.
        for (int r = 0; r < 40; ++r) {
            prop::set set = properties_of(9, r);
            set.set_string(prop::cloud_account_id, "Cloud-0");
            set.set_string(prop::id, "id" + std::to_string(r % 10));
            set.set_string(prop::file_name, "c" + std::to_string(r % 10) + ".jpg");
            index.add_cloud_items({{"Cloud-0", "id" + std::to_string(r % 10), set, {}}});
        }
        --running;
    });
    std::atomic<long> reads{0};
    for (int reader = 0; reader < 2; ++reader)
        threads.emplace_back([&] { read_while_running(index, running, reads); });
    while (running.load() > 0)
        db.flush_writes();
    for (auto& thread : threads)
        thread.join();
    // The loop above can end with writes made after its last flush began; this one, after the
    // join, picks them up.
    db.flush_writes();
    EXPECT_EQ(db.errors(), 0);
    EXPECT_EQ(index.stored_count(), static_cast<std::size_t>(writers * 50));
    EXPECT_EQ(index.cloud_count(), 10u);

    // The second index starts empty, so what it holds after open was read from the file.
    te::app_context later{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state reloaded{later};
    te::database reader(reloaded, later);
    reader.open(te::folder_path(dir.path()), te::metadata_cache_name);
    EXPECT_EQ(reloaded.stored_count(), index.stored_count());
    EXPECT_EQ(reloaded.cloud_count(), index.cloud_count());
    EXPECT_EQ(reloaded.value_counts_of("Tag"), index.value_counts_of("Tag"));
    EXPECT_EQ(reloaded.value_counts_of("Country"), index.value_counts_of("Country"));
}

}  // namespace
