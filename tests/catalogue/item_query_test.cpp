// Item queries over generated folders: plain and recursive walks, every
// indexed folder with exclusions and cloud files, hidden files, sidecars and
// backups, duplicates, flags, related files, summaries, the wait for the
// database and walks over looping links.
#include "catalogue/item_index_state.h"

#include "catalogue/duplicate_finder.h"
#include "catalogue/file_item.h"
#include "catalogue/folder_item.h"
#include "catalogue/index_folders.h"
#include "catalogue/item_path_index.h"
#include "catalogue/search.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

namespace {

// Each test gets a fresh folder, context and index. `folders`, `flags` and `hidden` are the inputs
// a test changes before it calls run(), which reads them anew for each query, so a change between
// two runs takes effect in the second.
struct Query : testing::Test {
    test_support::temp_folder dir;
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
    te::index_folders folders;
    te::item_flag_map flags;
    bool hidden = false;

    // Queries that need properties wait for this event, and in these tests nothing else sets it
    // unless a test does so itself. Without this line a query such as `#sea` would block.
    Query() { context.events.database_ready.set(); }

    te::folder_path folder(const std::string& name) const { return te::folder_path(dir / name); }

    // Writes the file and stores `properties` for it in the index.
    void add(const std::string& relative, const prop::set& properties = {}, const std::string& bytes = "data")
    {
        const std::string path = dir.write(relative, bytes);
        // The row key is made of the name, the time and the size the file system reports, so the
        // stored row belongs to the file as it is on disk. Adding the same path with other bytes
        // therefore gives a new key, not a change to the old one.
        const auto facts = platform::file_attributes_ex(path);
        // A failed assertion here leaves only add(), not the calling test, which goes on without
        // the row.
        ASSERT_TRUE(facts);
        const platform::file_info& info = *facts;
        const te::file_path file(path);
        index.update_properties(file.folder(), {file.name(), static_cast<std::uint64_t>(info.modified),
                                                static_cast<std::int64_t>(info.size)},
                                properties, {}, {});
    }

    te::item_set run(const std::string& text)
    {
        te::search_t query = text.empty() ? te::search_t{} : te::search_t::parse(text);
        return run(query);
    }

    // Builds new inputs for every call with no shown items and no generation counter, so these
    // queries neither reuse items nor get cancelled by a newer request. The items come back
    // straight from the query, without apply().
    te::item_set run(const te::search_t& query)
    {
        te::query_inputs inputs;
        inputs.folders = &folders;
        inputs.flags = &flags;
        inputs.show_hidden = hidden;
        return index.query_items(query, inputs).items;
    }

    // The files and folders of `folder` flagged for action.
    static te::search_t flagged_for_action(const std::string& folder)
    {
        // The parsed path supplies the folder selector. The flag condition is appended as a term,
        // so an item must both lie in the folder and carry `flag_action`.
        te::search_t query = te::search_t::parse(folder);
        te::search_term term;
        term.kind = te::term_kind::flag;
        term.flag = te::flag_action;
        query.terms.push_back(term);
        return query;
    }

    // A multiset drops the order but keeps repeats, so an item listed twice makes a comparison
    // fail. The slash added to folder names keeps a folder apart from a file of the same name.
    static std::multiset<std::string> names(const te::item_set& set)
    {
        std::multiset<std::string> out;
        for (const auto& f : set.folders)
            out.insert(std::string(f->name.c_str()) + "/");
        for (const auto& f : set.files)
            out.insert(f->name.c_str());
        return out;
    }

    static prop::set tagged(const char* tag)
    {
        prop::set set;
        set.set_string(prop::tag, tag);
        return set;
    }
};

TEST_F(Query, PlainFolderListsFilesAndSubFoldersRecursiveOnlyFiles)
{
    // One file at each of three depths, so the expected sets tell a plain listing, a recursive one
    // and a recursive one with a name pattern apart. The plain listing shows `sub/` itself and
    // nothing from inside it.
    add("top/a.jpg");
    add("top/sub/b.jpg");
    add("top/sub/deeper/c.mp3");
    EXPECT_EQ(names(run(dir / "top")), (std::multiset<std::string>{"a.jpg", "sub/"}));
    EXPECT_EQ(names(run(dir / "top/**")), (std::multiset<std::string>{"a.jpg", "b.jpg", "c.mp3"}));
    EXPECT_EQ(names(run(dir / "top/**/*.mp3")), (std::multiset<std::string>{"c.mp3"}));
}

TEST_F(Query, NoFoldersSearchesIndexedFoldersWithoutExcludedOnesAndAddsCloudFiles)
{
    // All the files carry the same tag, so only their location decides whether `#sea` finds them.
    // `private2` begins with the excluded folder's name but is another folder, and `elsewhere` has
    // a stored row but is not among the included folders.
    add("photos/a.jpg", tagged("sea"));
    add("photos/private/b.jpg", tagged("sea"));
    add("photos/private2/c.jpg", tagged("sea"));
    add("elsewhere/d.jpg", tagged("sea"));
    folders.included = {folder("photos")};
    folders.excluded = {folder("photos/private")};
    prop::set cloud = tagged("sea");
    // The account and id are set in the properties as well as in the listing entry below. The file
    // name has to be a property too, because the id `r1` is not the name expected in the result.
    cloud.set_string(prop::cloud_account_id, "Cloud-0");
    cloud.set_string(prop::id, "r1");
    cloud.set_string(prop::file_name, "remote.jpg");
    index.add_cloud_items({{"Cloud-0", "r1", cloud, {}}});

    EXPECT_EQ(names(run("#sea")), (std::multiset<std::string>{"a.jpg", "c.jpg", "remote.jpg"}));
    EXPECT_EQ(names(run(dir / "photos/private")), (std::multiset<std::string>{"b.jpg"}))
        << "a folder named in the query is listed even when excluded";
}

TEST_F(Query, HiddenFilesOnlyWhenAskedSidecarsAndBackupsNever)
{
    // The sidecars share the stem of `a.jpg`, and the backup is written in capitals to show that
    // its marker is recognised whatever the case. The file inside `.hidden_folder` gives that
    // folder a reason to exist on disk.
    add("f/a.jpg");
    add("f/a.xmp", {}, "<x/>");
    add("f/a.thm");
    add("f/a.srt");
    add("f/a.ORIGINAL.jpg");
    add("f/.hidden.jpg");
    add("f/.hidden_folder/x.jpg");
    EXPECT_EQ(names(run(dir / "f")), (std::multiset<std::string>{"a.jpg"}));
    // run() copies this into the query inputs. The sidecars and the backup stay out even now, and
    // the hidden folder appears as one item without its content.
    hidden = true;
    EXPECT_EQ(names(run(dir / "f")), (std::multiset<std::string>{"a.jpg", ".hidden.jpg", ".hidden_folder/"}));
}

TEST_F(Query, CopiesAppearOnceAndCountAsDuplicates)
{
    // The two copies have the same name and the same five bytes of size, with no properties or
    // signature stored, so name and size are all there is to match them by.
    add("one/same.jpg", {}, "12345");
    add("two/same.jpg", {}, "12345");
    add("two/other.jpg", {}, "123");
    folders.included = {folder("one"), folder("two")};
    const te::item_set result = run("");
    std::map<std::string, int> duplicates;
    for (const auto& f : result.files)
        duplicates[f->name.c_str()] = f->duplicates;
    // The count includes the file itself: 1 means no copy, 2 means one other file.
    EXPECT_EQ(duplicates, (std::map<std::string, int>{{"other.jpg", 1}, {"same.jpg", 2}}));
}

TEST_F(Query, SimilarSignaturesAndSameSongsAreDuplicates)
{
    // Both helpers below reuse this record and change only its path. All the files share size 1
    // but have different names, so no pair matches by name and size, and the counts come from
    // signatures and songs alone.
    te::listed_file listed{te::file_path(dir / "x.jpg"), 0, 1, {}, {}};
    auto photo = [&](const char* name, std::uint8_t fill, int bump) {
        listed.path = te::file_path(dir / name);
        auto item = std::make_shared<te::file_item>(listed);
        item->signature.bytes.fill(fill);
        // Only byte 0 departs from the fill, so the distance between two photos of the same fill
        // is the square of the difference of their bumps: b and c are 8 apart, which gives 64.
        item->signature.bytes[0] = static_cast<std::uint8_t>(fill + bump);
        return item;
    };
    auto song = [&](const char* name, const char* artist, const char* title) {
        listed.path = te::file_path(dir / name);
        auto item = std::make_shared<te::file_item>(listed);
        item->properties.set_string(prop::album_artist, artist);
        item->properties.set_string(prop::title, title);
        return item;
    };
    // Similarity does not carry over from one photo to the next: a and c each count b but not each
    // other, giving 2, 3, 2. The fill of d is 60 away from the others in nearly every byte. The
    // songs e and f match although their case differs, while g shares only the artist.
    const std::vector<std::shared_ptr<te::file_item>> files{
        photo("a.jpg", 100, 0), photo("b.jpg", 100, 40), photo("c.jpg", 100, 48), photo("d.jpg", 160, 0),
        song("e.mp3", "Band", "Song"), song("f.mp3", "BAND", "song"), song("g.mp3", "Band", "Other")};
    index.find_duplicates(files);
    std::vector<int> counts;
    for (const auto& f : files)
        counts.push_back(f->duplicates);
    // 40^2 = 1600 is similar, 48^2 = 2304 is not; b is similar to both.
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 2, 1, 2, 2, 1}));
}

TEST_F(Query, StoredRowsOutsideTheResultCountBySignature)
{
    // Rows not in the result are asked for by their own signatures: one
    // equal to a result file's, one only similar, one not similar.
    const auto filled = [](std::uint8_t fill, int bump) {
        te::image_signature s;
        s.bytes.fill(fill);
        s.bytes[5] = static_cast<std::uint8_t>(fill + bump);
        return s;
    };
    // Stores a row without writing a file. Its name and its size of 1 differ from those of the
    // result files below, which have size 2, so a match can come only from the signature.
    const auto store = [&](const char* name, const te::image_signature& signature) {
        index.update_properties(folder("stored"), {str::string_pool::instance().intern(name), 1, 1}, {}, signature, {});
    };
    store("equal.jpg", filled(80, 0));
    store("near.jpg", filled(80, 47));
    store("far.jpg", filled(80, 48));
    te::listed_file listed{te::file_path(dir / "result/a.jpg"), 0, 2, {}, {}};
    auto a = std::make_shared<te::file_item>(listed);
    a->signature = filled(80, 0);
    listed.path = te::file_path(dir / "result/b.jpg");
    auto b = std::make_shared<te::file_item>(listed);
    // A fill of 200 is 120 away from the stored rows in nearly every byte, so b counts only
    // itself.
    b->signature = filled(200, 0);
    index.find_duplicates({a, b});
    EXPECT_EQ(a->duplicates, 3) << "itself, equal.jpg and near.jpg (47^2 < 2222 <= 48^2)";
    EXPECT_EQ(b->duplicates, 1);
}

TEST_F(Query, SignatureSearchFindsWhatComparingEveryPairFinds)
{
    // Clusters of near copies with gaps around the similarity limit, spread
    // over the whole range of bytes and group sums.
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so each run compares the same signatures.
    // The unsigned product wraps at 32 bits as intended, and the shift drops the low eight bits,
    // which repeat with short periods in such a generator.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<std::shared_ptr<te::file_item>> files;
    for (int cluster = 0; cluster < 60; ++cluster) {
        te::image_signature base;
        // The contrast runs from 1 to 255 and the bytes of the base from 0 to the contrast, so
        // some clusters are nearly flat and dark and others use the whole byte range.
        const std::uint32_t contrast = 1 + next() % 255;
        for (auto& b : base.bytes)
            b = static_cast<std::uint8_t>(next() % (contrast + 1));
        for (int copy = 0; copy < 8; ++copy) {
            // The running number makes each name unique, and it serves as the size too, so no two
            // files can match by name and size and disturb the comparison of signatures.
            te::listed_file listed{te::file_path(dir / ("p" + std::to_string(files.size()) + ".jpg")), 0,
                                   files.size(), {}, {}};
            auto file = std::make_shared<te::file_item>(listed);
            file->signature = base;
            // Zero to eleven changes of at most 20 each put copies on both sides of the limit:
            // five different bytes moved by 20 give 5 * 400 = 2000 from the base, which is
            // similar, and six give 2400, which is not.
            for (int changes = static_cast<int>(next() % 12); changes > 0; --changes) {
                auto& b = file->signature.bytes[next() % 64];
                // The sum is made in `int` and clamped before it is narrowed. Without that, 250 +
                // 20 would wrap round to 14 and turn a small change into a huge one.
                b = static_cast<std::uint8_t>(std::clamp(static_cast<int>(b) + static_cast<int>(next() % 41) - 20, 1, 255));
            }
            files.push_back(std::move(file));
        }
    }
    index.find_duplicates(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        int similar = 0;
        // The inner loop meets file i as well, which supplies the one that a duplicate count
        // includes for the file itself.
        for (const auto& other : files)
            similar += te::signature_is_similar(files[i]->signature, other->signature);
        // ASSERT rather than EXPECT ends the test at the first difference instead of reporting up
        // to 480 files.
        ASSERT_EQ(files[i]->duplicates, similar) << "file " << i;
    }
}

// Closing while a query counts the duplicates of a large index: the count
// stops at once and leaves the (dropped) result's counts alone.
TEST_F(Query, ClosingStopsTheDuplicateCountOfALargeIndex)
{
    te::image_signature picture;
    for (std::size_t i = 0; i < picture.bytes.size(); ++i)
        picture.bytes[i] = static_cast<std::uint8_t>(17 * i);
    std::vector<std::shared_ptr<te::file_item>> files;
    // All the files share one signature, so a finished count would be 20,000 for each of them.
    for (int i = 0; i < 20'000; ++i) {
        te::listed_file listed{te::file_path(folder("copies"), "p" + std::to_string(i) + ".jpg"), 0, 100, {}, {}};
        auto file = std::make_shared<te::file_item>(listed);
        file->signature = picture;
        // A count includes the file itself, so a finished search could not leave -1. The value
        // shows whether anything was written.
        file->duplicates = -1;
        // The row is stored before the pointer is moved into the vector on the next line, because
        // the call still reads the item's folder and name.
        index.update_properties(file->folder, {file->name, 0, 100}, {}, picture, {});
        files.push_back(std::move(file));
    }
    // Closing begins before the search starts, not during it, so the outcome does not depend on
    // timing.
    context.begin_closing();
    index.find_duplicates(files);
    EXPECT_TRUE(std::all_of(files.begin(), files.end(), [](const auto& f) { return f->duplicates == -1; }));
}

TEST_F(Query, FlagsComeFromTheMapAndFlagTermsTestThem)
{
    add("f/a.jpg");
    add("f/b.jpg");
    // The flag map is keyed by the full path. A file without an entry, such as `b.jpg`, gets flag
    // 0.
    flags[dir / "f/a.jpg"] = te::flag_action;
    const te::item_set all = run(dir / "f");
    for (const auto& f : all.files)
        EXPECT_EQ(f->flag, std::string(f->name.c_str()) == "a.jpg" ? te::flag_action : 0);
    EXPECT_EQ(names(run(flagged_for_action(dir / "f"))), (std::multiset<std::string>{"a.jpg"}));
}

TEST_F(Query, RelatedFileStoresItselfAndCountsNoDuplicates)
{
    // Same name and same size, so an ordinary query over both folders would count two copies, as
    // CopiesAppearOnceAndCountAsDuplicates shows. A related query must leave the counts at 0.
    add("f/a.jpg", {}, "12345");
    add("g/a.jpg", {}, "12345");
    te::search_t related = te::search_t::parse(dir / "f");
    // The query now covers both folders. The related folder and name below identify the file the
    // search starts from.
    related.selectors.push_back(te::item_selector{folder("g")});
    related.related_folder = folder("f");
    related.related_name = str::string_pool::instance().intern(str::text_range("a.jpg"));
    const te::item_set result = run(related);
    // Guards the loop below, which would pass over an empty result without checking anything.
    ASSERT_FALSE(result.files.empty());
    for (const auto& f : result.files)
        EXPECT_EQ(f->duplicates, 0);
    EXPECT_TRUE(std::any_of(result.files.begin(), result.files.end(), [&](const auto& f) {
        return f->folder == folder("f");
    })) << "the related file itself";
}

TEST_F(Query, EachQueryAddsTheBitsOfWhatItUsesToTheFeatureWord)
{
    add("f/a.jpg", tagged("sea"));
    const std::string f = dir / "f";
    struct case_t {
        std::string text;
        std::uint64_t bits;
    };
    // Each text is paired with the exact bits it may set, and `@photo` expects none. The
    // comparison is for equality, so a bit too many fails just as a missing one does.
    const case_t cases[] = {
        {f, te::item_index_state::feature_names_folders},
        {f + "/**", te::item_index_state::feature_names_folders | te::item_index_state::feature_recursive_folder},
        {"sea", te::item_index_state::feature_text_term},
        {"#sea", te::item_index_state::feature_property_term},
        {"with:Rating -@video", te::item_index_state::feature_presence_term},
        {"@photo", 0},
    };
    for (const case_t& c : cases) {
        // Bits are only added by queries, so the word is cleared first. Otherwise a case would
        // also see the bits of the cases before it.
        context.feature_usage = 0;
        (void)run(c.text);
        EXPECT_EQ(context.feature_usage.load(), c.bits) << c.text;
    }
    te::search_t related;
    related.related_folder = folder("f");
    // No file of this name was added, so the query has nothing to relate to and must still record
    // that the feature was used.
    related.related_name = str::string_pool::instance().intern(str::text_range("missing.jpg"));
    context.feature_usage = 0x1;  // bits set before stay
    (void)run(related);
    EXPECT_EQ(context.feature_usage.load(), 0x1 | te::item_index_state::feature_related_file)
        << "also when the related file is gone";
}

TEST_F(Query, ShownItemsAreReusedButChangedOnlyByApply)
{
    add("f/a.jpg");
    // Written without a stored row: the test needs `sub` only as a folder item beside the file.
    dir.write("f/sub/b.jpg", "data");
    const te::item_set first = run(dir / "f");
    ASSERT_EQ(first.files.size(), 1u);
    ASSERT_EQ(first.folders.size(), 1u);
    const std::shared_ptr<te::file_item> shown_file = first.files[0];
    const std::shared_ptr<te::folder_item> shown_folder = first.folders[0];
    // Built from the first result, this index is how the second query learns which items are
    // already on screen. The inputs hold only a pointer to it, so it must outlive the query.
    te::item_path_index shown;
    shown.add(first);

    // The size goes from 4 to 11 bytes, which lets the checks below tell old values from new ones.
    add("f/a.jpg", {}, "longer data");  // the file changed since it was shown
    flags[dir / "f/a.jpg"] = te::flag_action;
    // Both the file and the folder must be flagged now, since the second query keeps only flagged
    // items.
    flags[dir / "f/sub"] = te::flag_action;
    te::query_inputs inputs;
    inputs.shown = &shown;
    inputs.flags = &flags;
    te::query_result result = index.query_items(flagged_for_action(dir / "f"), inputs);

    // The worker's result leaves the shown items as the view draws them.
    ASSERT_EQ(result.items.files.size(), 1u);
    // This compares pointers: the query returns a separate object with the new size, while the
    // object on screen keeps its old size and flags until apply() runs.
    EXPECT_NE(result.items.files[0], shown_file);
    EXPECT_EQ(result.items.files[0]->size, 11u);
    EXPECT_EQ(shown_file->size, 4u);
    EXPECT_EQ(shown_file->properties.get_size(), 4u);
    EXPECT_EQ(shown_file->flag, 0);
    EXPECT_EQ(shown_folder->flag, 0);

    // apply() consumes the result, hence the move. It swaps the shown objects back in and writes
    // the new size, properties and flags into them, so it belongs on the thread that draws them.
    const te::item_set applied = std::move(result).apply();
    ASSERT_EQ(applied.files.size(), 1u);
    ASSERT_EQ(applied.folders.size(), 1u);
    EXPECT_EQ(applied.files[0], shown_file) << "the shown object comes back, with its thumbnail";
    EXPECT_EQ(applied.folders[0], shown_folder);
    EXPECT_EQ(shown_file->size, 11u);
    EXPECT_EQ(shown_file->properties.get_size(), 11u);
    EXPECT_EQ(shown_file->flag, te::flag_action);
    EXPECT_EQ(shown_folder->flag, te::flag_action);
}

// Under ThreadSanitizer: a query on a worker finds shown items again while
// this thread, like the user-interface thread, reads what the view draws
// of them and replaces their properties; any write of the query to a shown
// item, or any read of one (the query works on snapshots), is a data race.
TEST_F(Query, AQueryOnAWorkerLeavesTheShownItemsToTheirThread)
{
    add("f/a.jpg");
    add("f/b.jpg");
    dir.write("f/sub/c.jpg", "data");
    const te::item_set first = run(dir / "f");
    ASSERT_EQ(first.files.size(), 2u);
    te::item_path_index shown;
    shown.add(first);
    add("f/a.jpg", {}, "longer data");
    flags[dir / "f/b.jpg"] = te::flag_action;
    flags[dir / "f/sub"] = te::flag_action;

    // The flag only ends the loop below. The result is read after join(), which makes the worker's
    // write to it visible here, so it needs no lock of its own.
    std::atomic<bool> done{false};
    te::query_result result;
    std::thread worker([&] {
        te::query_inputs inputs;
        inputs.shown = &shown;
        inputs.flags = &flags;
        result = index.query_items(flagged_for_action(dir / "f"), inputs);
        done = true;
    });
    std::uint64_t drawn = 0;
    // The body runs at least once even if the worker finishes first, so the shown items are read
    // and written in any case and `drawn` is above 0 at the end.
    do {
        for (const auto& file : first.files) {
            // The properties are copied, changed and put back as a whole, so a query that still
            // read the item's own set would collide with this write.
            prop::set replaced = file->properties;
            replaced.set_int(prop::rating, static_cast<std::int32_t>(drawn % 5));
            file->set_properties(replaced);
            te::item_info info;
            file->display_info(info);
            // Adding up what was read gives each read a use, so the compiler cannot drop the
            // accesses the race check depends on.
            drawn += info.size + info.modified + static_cast<std::uint64_t>(info.flag + info.duplicates) +
                     static_cast<std::uint64_t>(file->match_kind) + (file->kind == te::file_kind::photo);
        }
        drawn += static_cast<std::uint64_t>(first.folders[0]->flag);
    } while (!done.load());
    // The join has to come before apply(), both because the worker writes `result` and because
    // apply() changes the shown items, which belong to this thread.
    worker.join();
    EXPECT_GT(drawn, 0u);
    EXPECT_EQ(names(std::move(result).apply()), (std::multiset<std::string>{"b.jpg", "sub/"}));
}

TEST_F(Query, SummaryOfOneTagTermIsItsCounterWhateverTheFolder)
{
    // `sea` occurs once in each folder and `hill` only in `g`, so the tag's own counter (2), the
    // count of folder `f` with that tag (1) and the count of all files (3) are different numbers.
    add("f/a.jpg", tagged("sea"));
    add("g/b.jpg", tagged("sea"));
    add("g/c.jpg", tagged("hill"));
    te::search_t query = te::search_t::parse(dir / "f");
    query.add_property(prop::key_val::of_text(prop::tag, str::string_pool::instance().intern(str::text_range("sea"))));
    // Two, not one: with a single tag term the answer is the tag's counter over the whole index,
    // and the folder `f` does not narrow it.
    EXPECT_EQ(index.summary_of(query).items, 2);
    EXPECT_EQ(index.summary_of(te::search_t::parse(dir / "g")).items, 2);
    EXPECT_EQ(index.summary_of(te::search_t::parse(dir.path() + "/**")).items, 3);
    // An empty query sums up to nothing here, whereas run("") lists the indexed folders.
    EXPECT_EQ(index.summary_of(te::search_t{}).items, 0);
}

// The navigation panel's counts are kept to the indexed folders, as the
// search a click opens is: a file that was only browsed elsewhere, or lies
// in an excluded folder, is not counted, whichever way the count is taken.
TEST_F(Query, SummaryKeptToTheIndexedFoldersCountsOnlyTheirFiles)
{
    // Of the four tagged files, `a.jpg` and `b.jpg` lie in the scope, `c.jpg` is in the excluded
    // folder and `d.jpg` is outside, so a scoped count is 2 and an unscoped one 4.
    add("lib/a.jpg", tagged("sea"));
    add("lib/deep/b.jpg", tagged("sea"));
    add("lib/private/c.jpg", tagged("sea"));
    add("elsewhere/d.jpg", tagged("sea"));
    te::index_folders scope;
    scope.included.insert(te::folder_path(dir / "lib"));
    scope.excluded.insert(te::folder_path(dir / "lib/private"));
    te::search_t tag;
    tag.add_property(prop::key_val::of_text(prop::tag, str::string_pool::instance().intern(str::text_range("sea"))));
    EXPECT_EQ(index.summary_of(tag).items, 4) << "the counter: every file";
    EXPECT_EQ(index.summary_of(tag, &scope).items, 2);
    // A scope without folders is not the same as no scope: passing none counts every file, while
    // passing an empty one counts no file.
    te::index_folders none;
    EXPECT_EQ(index.summary_of(tag, &none).items, 0) << "no indexed folder: a search finds nothing";
    te::search_t in_folder = te::search_t::parse(dir / "elsewhere");
    EXPECT_EQ(index.summary_of(in_folder, &scope).items, 1) << "a query naming its folder is not kept to the scope";
}

TEST_F(Query, WaitsForTheDatabaseOnlyWhenItNeedsProperties)
{
    add("f/a.jpg", tagged("sea"));
    // Undoes what the fixture's constructor did. If the plain folder query waited for the
    // database, it would hang here, as nothing sets the event yet.
    context.events.database_ready.reset();
    EXPECT_EQ(run(dir / "f").files.size(), 1u) << "a plain folder answers at once";

    // The event may be set before or after the query starts to wait. Both orders must find the
    // file, since the event stays set once it has been set.
    std::thread database([&] { context.events.database_ready.set(); });
    EXPECT_EQ(run(dir / "f #sea").files.size(), 1u);
    database.join();

    // The database is not ready again, so only the exit event can end the wait. The same query
    // that just found one file now returns none.
    context.events.database_ready.reset();
    context.events.exit.set();
    EXPECT_TRUE(run(dir / "f #sea").files.empty()) << "the exit ends the wait with nothing";
}

TEST_F(Query, CancelledQueryStops)
{
    add("f/a.jpg");
    // The counter has moved on to 2 while the query still carries 1, which marks it as overtaken
    // by a newer request.
    std::atomic<std::uint32_t> generation{2};
    te::query_inputs inputs;
    inputs.generation = &generation;
    inputs.generation_value = 1;
    EXPECT_TRUE(index.query_items(te::search_t::parse(dir / "f"), inputs).items.files.empty());
    context.begin_closing();
    // Without a counter the query can no longer count as overtaken, so this second empty result is
    // due to closing alone.
    inputs.generation = nullptr;
    EXPECT_TRUE(index.query_items(te::search_t::parse(dir / "f"), inputs).items.files.empty());
}

TEST_F(Query, LoopingLinksAreWalkedOnce)
{
    add("loop/a.jpg");
    // One link leads back to the parent and the other to the folder itself. Following either would
    // reach `a.jpg` again under a longer path, and the multiset would show the repeat.
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "loop/back").c_str()), 0);
    ASSERT_EQ(symlink((dir / "loop").c_str(), (dir / "loop/self").c_str()), 0);
    EXPECT_EQ(names(run(dir / "loop/**")), (std::multiset<std::string>{"a.jpg"}));
}

// Cloud files whose keys of a copy differ from a result file's only in
// case, or only in the hour, count as its copies; an entry's keys follow
// its updates, and a renamed entry is matched by its new name's kind.
TEST_F(Query, CloudEntriesCountAsCopiesByTheirCurrentKeys)
{
    const auto cloud = [](const char* id, const char* name) {
        prop::set set;
        set.set_string(prop::cloud_account_id, "Cloud-0");
        set.set_string(prop::id, id);
        set.set_string(prop::file_name, name);
        return set;
    };
    // Two times on the same day, eight hours apart: the cloud photo gets the evening and the
    // result file noon.
    const te::date_t noon = *te::date_t::from_civil(te::civil_time{2020, 5, 1, 12, 0, 0, 0});
    const te::date_t evening = *te::date_t::from_civil(te::civil_time{2020, 5, 1, 20, 0, 0, 0});
    prop::set song = cloud("s1", "track.mp3");
    song.set_string(prop::album_artist, "BAND");
    song.set_string(prop::title, "song");
    prop::set shot = cloud("p1", "img_1.jpg");
    shot.set_string(prop::camera, "x100v");
    shot.set_date(prop::created, evening);
    // This entry starts as a photo by its name, with the keys Old and Tune. The update below turns
    // it into a song by New, so both its kind and its artist have to be taken afresh.
    prop::set renamed = cloud("r1", "clip.jpg");
    renamed.set_string(prop::album_artist, "Old");
    renamed.set_string(prop::title, "Tune");
    index.add_cloud_items({{"Cloud-0", "s1", song, {}}, {"Cloud-0", "p1", shot, {}}, {"Cloud-0", "r1", renamed, {}}});
    renamed.set_string(prop::file_name, "clip.mp3");
    renamed.set_string(prop::album_artist, "New");
    // The row key is made from the entry's properties, which still hold the account and id set by
    // `cloud`. The folder path is empty because a cloud entry lies in no local folder.
    index.update_properties(te::folder_path(), te::cloud_row_key(renamed), renamed, {}, {});

    te::listed_file listed{te::file_path(dir / "x"), 0, 1, {}, {}};
    const auto result_file = [&](const char* name, std::initializer_list<std::pair<const prop::key*, const char*>> texts) {
        listed.path = te::file_path(dir / name);
        auto item = std::make_shared<te::file_item>(listed);
        item->properties.set_string(prop::file_name, name);
        for (const auto& [k, text] : texts)
            item->properties.set_string(k, text);
        return item;
    };
    auto photo = result_file("IMG_1.JPG", {{prop::camera, "X100V"}});
    photo->properties.set_date(prop::created, noon);
    const auto counts_of = [&](const std::vector<std::shared_ptr<te::file_item>>& files) {
        index.find_duplicates(files);
        std::vector<int> counts;
        for (const auto& f : files)
            counts.push_back(f->duplicates);
        return counts;
    };
    // Each file counts itself and one cloud entry: `a.mp3` matches `s1`, the photo matches `p1`,
    // and `c.mp3` matches `r1` under the keys it got from the update.
    EXPECT_EQ(counts_of({result_file("a.mp3", {{prop::album_artist, "Band"}, {prop::title, "Song"}}), photo,
                         result_file("c.mp3", {{prop::album_artist, "new"}, {prop::title, "tune"}})}),
              (std::vector<int>{2, 2, 2}));
    // If the entry's first keys were still listed, Old and Tune would match `r1` and the count
    // would be 2.
    EXPECT_EQ(counts_of({result_file("b.mp3", {{prop::album_artist, "Old"}, {prop::title, "Tune"}})}),
              (std::vector<int>{1}))
        << "the updated entry's old keys match nothing";

    // `clip.mp3` is listed as audio and no longer as a photo, although the entry was first added
    // as `clip.jpg`.
    EXPECT_EQ(names(run("@audio")), (std::multiset<std::string>{"track.mp3", "clip.mp3"}));
    EXPECT_EQ(index.summary_of(te::search_t::parse("@audio")).items, 2);
    EXPECT_EQ(names(run("@photo")), (std::multiset<std::string>{"img_1.jpg"}));
    // The counts by kind (a History entry's balloon) go by the file's name,
    // not by the provider's id, which has no extension.
    const te::item_summary all = index.summary_of(te::search_t::parse("@audio"));
    EXPECT_EQ(all.audio, 2);
    EXPECT_EQ(all.others, 0);
    const te::item_summary photos = index.summary_of(te::search_t::parse("@photo"));
    EXPECT_EQ(photos.photos, 1);
    EXPECT_EQ(photos.others, 0);
}

// Many cloud entries are tested in parts on several threads; the items come
// out as on one thread, in entry order.
TEST_F(Query, ManyCloudEntriesMatchAsOnOneThread)
{
    std::vector<te::cloud_item_info> listing;
    for (int i = 0; i < 60'000; ++i) {
        const std::string id = "id" + std::to_string(i);
        prop::set set;
        set.set_string(prop::cloud_account_id, "Cloud-0");
        set.set_string(prop::id, id);
        set.set_string(prop::file_name, id + (i % 3 == 0 ? ".mp3" : ".jpg"));
        if (i % 7 == 0)
            set.set_string(prop::tag, "sea");
        listing.push_back({"Cloud-0", id, std::move(set), {}});
    }
    index.add_cloud_items(listing);
    const auto ids = [&](unsigned helpers) {
        // The number of helpers stays set on the index, so each call gives it again before it runs
        // the query.
        index.set_query_helpers(helpers);
        std::vector<std::string> out;
        for (const auto& f : run("#sea @photo").files)
            out.push_back(f->cloud_id.c_str());
        return out;
    };
    const std::vector<std::string> alone = ids(0);
    // Below 60,000 there are 8,572 multiples of 7, counting 0. Of these, 2,858 are multiples of 21
    // and so have `.mp3` names, which leaves 5,714 photos.
    EXPECT_EQ(alone.size(), 5714u);  // i % 7 == 0 and i % 3 != 0
    // The vectors are compared element by element, so a change of order between the threads' parts
    // fails as well as a missing item.
    EXPECT_EQ(ids(3), alone);
}

// Searches duplicates of `files` through `index`, and of `copies` (the same
// files) by handing every stored row, cloud entry and copy to the finder;
// both must count the same, and more than ten files must have copies.
void expect_duplicates_as_every_candidate(te::item_index_state& index,
                                          const std::vector<std::shared_ptr<te::file_item>>& files,
                                          const std::vector<std::shared_ptr<te::file_item>>& copies,
                                          const std::map<std::string, te::cloud_item_info>& cloud, const char* when)
{
    // The search writes its counts into the items, so the second way of counting needs its own set
    // of equal items to write into.
    index.find_duplicates(files);
    te::duplicate_finder every(copies);
    for (const auto& row : index.path_rows()) {
        // A missing row has no file behind it, so it must not count as a copy. The search through
        // the index has to leave it out as well.
        if (row.missing)
            continue;
        const te::file_path path(row.folder, row.key.name.range().view());
        // The row is offered by name and size first, which needs no stored data, and then by
        // properties and signature if a stored row exists. Both go in under the same path.
        every.add_by_name_and_size(path, row.key.name, static_cast<std::uint64_t>(row.key.size));
        if (const auto stored = index.find_stored_row(row.key))
            every.add_candidate(path, stored->properties, stored->signature);
    }
    // Cloud entries have no local path, so account and id are joined into one that differs for
    // each entry.
    for (const auto& [id, entry] : cloud)
        every.add_candidate(te::file_path(te::folder_path(entry.account_id), entry.id), entry.properties,
                            entry.signature);
    // The result files are in no path row, so they are handed over here. Otherwise copies among
    // the result files themselves would be left out of this count.
    for (const auto& file : copies)
        every.add_candidate(file->path(), file->properties, file->signature);
    every.apply();
    int with_copies = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i]->duplicates, copies[i]->duplicates) << files[i]->path().str() << ", " << when;
        with_copies += files[i]->duplicates > 1;
    }
    // Without this, two searches that both found nothing would agree and the test would pass.
    EXPECT_GT(with_copies, 10) << "the collection must hold copies to find, " << when;
}

// Near misses for the duplicate search, drawn from a fixed sequence: keys
// that differ in case, day, size or signature.
class near_misses {
public:
    near_misses()
    {
        for (std::size_t i = 0; i < m_base.bytes.size(); ++i)
            m_base.bytes[i] = static_cast<std::uint8_t>(40 + i);
    }

    // The next number below `n`.
    std::size_t pick(std::size_t n)
    {
        // The state lives in the object, so every draw depends on all the draws before it. Adding,
        // removing or reordering a call changes the whole collection that follows.
        m_seed = m_seed * 1664525u + 1013904223u;
        return static_cast<std::size_t>((m_seed >> 8) % n);
    }

    const char* name() { return names[pick(4)]; }

    // None, the base, one similar to it or one unlike it.
    te::image_signature signature()
    {
        // 0 gives an empty signature and 1 the unchanged base; 2 and 3 are handled below.
        const std::size_t choice = pick(4);
        te::image_signature s = choice == 0 ? te::image_signature{} : m_base;
        // A single byte moved by 30 gives a distance of 900, below the limit of 2222.
        if (choice == 2)
            s.bytes[0] = static_cast<std::uint8_t>(s.bytes[0] + 30);  // similar
        // Byte 0 alone goes from 40 to 200, and 160 * 160 = 25600 is already far over the limit.
        if (choice == 3)
            s.bytes.fill(200);  // not similar
        return s;
    }

    prop::set properties(const char* name)
    {
        static const char* const cameras[] = {"X100V", "x100v", "NIKON D750", ""};
        static const char* const artists[] = {"Band", "BAND", "Other", ""};
        static const char* const titles[] = {"Song", "song", "Tune"};
        static const std::uint64_t days[] = {0, 150'000, 150'001};
        prop::set set;
        set.set_string(prop::file_name, name);
        // An empty text or a day of 0 stands for a property that is left out, so files that lack a
        // key take part too.
        if (const char* camera = cameras[pick(4)]; *camera)
            set.set_string(prop::camera, camera);
        if (const std::uint64_t day = days[pick(3)])
            set.set_date(prop::created, te::date_t(day * te::date_t::ticks_per_day + pick(2) * 36'000'000'000ULL));
        if (const char* artist = artists[pick(4)]; *artist)
            set.set_string(prop::album_artist, artist);
        set.set_string(prop::title, titles[pick(3)]);
        return set;
    }

private:
    static constexpr const char* names[] = {"IMG_1.JPG", "img_1.jpg", "IMG_2.JPG", "a.mp3"};
    std::uint32_t m_seed = 99;
    te::image_signature m_base;
};

// Lists 300 cloud entries of near misses in `index`, then updates every
// third; returns the entries as they end, by id.
std::map<std::string, te::cloud_item_info> list_near_miss_cloud(te::item_index_state& index, near_misses& make)
{
    std::map<std::string, te::cloud_item_info> cloud;
    for (int i = 0; i < 300; ++i) {
        const std::string id = "id" + std::to_string(i);
        // The elements of a braced list are evaluated from left to right, so the properties are
        // drawn before the signature and the sequence is the same with every compiler.
        te::cloud_item_info entry{"Cloud-0", id, make.properties(make.name()), make.signature()};
        entry.properties.set_string(prop::cloud_account_id, "Cloud-0");
        entry.properties.set_string(prop::id, id);
        cloud[id] = entry;
    }
    std::vector<te::cloud_item_info> listing;
    // The map is ordered by id as text, so `id10` comes before `id2` in the listing.
    for (const auto& [id, entry] : cloud)
        listing.push_back(entry);
    index.add_cloud_items(listing);
    for (int i = 0; i < 300; i += 3) {
        te::cloud_item_info& entry = cloud["id" + std::to_string(i)];
        prop::set changed = make.properties(make.name());
        // The new set replaces all the old properties, so the account and id must be put back
        // before the row key is made from it.
        changed.set_string(prop::cloud_account_id, "Cloud-0");
        changed.set_string(prop::id, entry.id);
        // The same change goes into the map and into the index. The map is what the comparison
        // hands to the finder, so it has to hold each entry's latest state.
        entry.properties = changed;
        entry.signature = make.signature();
        index.update_properties(te::folder_path(), te::cloud_row_key(changed), changed, entry.signature, {});
    }
    return cloud;
}

// The duplicate search reaches only the path rows and cloud entries whose
// keys can match a result file; over a collection full of near misses (keys
// that differ in case, day, size or signature; missing rows; updated cloud
// entries) it must count exactly what handing every row and entry to the
// finder counts.
TEST_F(Query, DuplicateSearchCountsWhatEveryCandidateWouldCount)
{
    near_misses make;
    for (int i = 0; i < 300; ++i) {
        const char* name = make.name();
        // Sizes run from 10 to 13 and times from 0 to 2, so rows often share a name and size with
        // a result file but just as often miss by the size.
        const te::item_row_key key{str::string_pool::instance().intern(str::text_range(name)), make.pick(3),
                                   static_cast<std::int64_t>(10 + make.pick(4))};  // 12, 13: no result file
        const te::folder_path in = folder("l" + std::to_string(make.pick(8)));
        const prop::set properties = make.properties(name);
        index.update_properties(in, key, properties, make.signature(), {});
    }
    // Makes the rows of one of the eight folders missing, so that the search is tested on rows it
    // must pass over.
    index.mark_missing(folder("l3"), {});
    const std::map<std::string, te::cloud_item_info> cloud = list_near_miss_cloud(index, make);

    std::vector<std::shared_ptr<te::file_item>> files;
    std::vector<std::shared_ptr<te::file_item>> copies;
    for (int i = 0; i < 40; ++i) {
        const char* name = make.name();
        // A folder of its own for each file keeps the paths distinct even though only four names
        // are drawn.
        te::listed_file listed{te::file_path(folder("r" + std::to_string(i)), name), 0, 10 + make.pick(2), {}, {}};
        for (auto* into : {&files, &copies}) {
            auto item = std::make_shared<te::file_item>(listed);
            into->push_back(item);
        }
        // Drawn once, between the two loops, so that both lists get the same values. Drawing
        // inside the loop would give each list different files.
        const prop::set properties = make.properties(name);
        const te::image_signature signature = make.signature();
        for (auto* from : {&files, &copies}) {
            for (const prop::key_val& e : properties)
                from->back()->properties.insert(e);
            from->back()->signature = signature;
        }
    }
    const auto compare = [&](const char* when) {
        expect_duplicates_as_every_candidate(index, files, copies, cloud, when);
    };
    compare("first search");

    // Stored rows that change keep no keys of their old values.
    for (const auto& row : index.path_rows()) {
        // Leaves about half of the rows as they were, so old and changed keys stand side by side
        // in the second search.
        if (make.pick(2) == 0)
            continue;
        const char* name = row.key.name.c_str();
        index.update_properties(row.folder, row.key, make.properties(name), make.signature(), {});
    }
    // The same items are searched again while they still hold the counts of the first search, so
    // those must be replaced, not added to.
    compare("after updates");
}

TEST(Exclusion, ComparesWholePathElements)
{
    const std::unordered_set<te::folder_path> excluded{te::folder_path("/photos/private")};
    EXPECT_TRUE(te::is_excluded(excluded, te::folder_path("/photos/private")));
    EXPECT_TRUE(te::is_excluded(excluded, te::folder_path("/photos/private/2019")));
    // The excluded path is a prefix of this one as text, but the match has to end at a separator.
    EXPECT_FALSE(te::is_excluded(excluded, te::folder_path("/photos/private2")));
    EXPECT_FALSE(te::is_excluded(excluded, te::folder_path("/photos/Private")));
    // The root already ends with the separator that other folders need after their name, so it is
    // a case of its own: excluding it excludes every path.
    EXPECT_TRUE(te::is_excluded({te::folder_path("/")}, te::folder_path("/x")));
}

}  // namespace
