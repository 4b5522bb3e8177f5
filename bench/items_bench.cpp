// bench/items_bench.cpp: assembling a folder of 2,000 photos with 1,000 XMP
// sidecars (every sidecar parsed, and again with the parsed sidecars cached
// in the index), grouping 20,000 items in the default order and by date
// created (sorting included), and taking snapshots of them for a worker.
// The folder is made once under $TMPDIR.
#include "catalogue/browse_actions.h"
#include "catalogue/file_item.h"
#include "catalogue/item_assembler.h"
#include "catalogue/item_grouping.h"
#include "catalogue/item_path_index.h"
#include "catalogue/item_set.h"
#include "catalogue/item_snapshot.h"
#include "catalogue/search.h"
#include "catalogue/section_display_modes.h"
#include "platform/file_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// Two kinds of benchmark live here. The assembling pair read a real folder that sample_folder
// writes on its first call, and differ only in the index handed to item_assembler: one uses the
// null index, the other a map that keeps parsed sidecars. The grouping, snapshot and path-index
// benchmarks instead work on items made up in memory by make_items before their timed loops. Each
// benchmark reports its throughput as items per iteration times iterations.
constexpr int photo_count = 2'000;
constexpr int item_count = 20'000;

const std::string sidecar_text =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
    "<xmp:Rating>3</xmp:Rating><dc:subject><rdf:Bag><rdf:li>holiday</rdf:li><rdf:li>sea</rdf:li></rdf:Bag>"
    "</dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>";

// The sample folder: IMG_0000.JPG ... with a sidecar for every other photo.
const te::folder_path& sample_folder()
{
    // The lambda runs once per process, at the first call. Files already on disk are left as they
    // are, so a later run reuses the folder, and a changed sidecar_text does not reach sidecars
    // written earlier.
    static const te::folder_path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string path = std::string(tmp ? tmp : "/tmp") + "/tessavorin-items-bench";
        (void)platform::create_folder(path);
        for (int i = 0; i < photo_count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/IMG_%04d", i);
            if (!platform::file_exists(path + name + ".JPG"))
                (void)platform::write_file_atomic(path + name + ".JPG", "jpeg", 4);
            // Even numbers get a sidecar: IMG_0000.xmp, IMG_0002.xmp and so on up to IMG_1998.xmp.
            if (i % 2 == 0 && !platform::file_exists(path + name + ".xmp"))
                (void)platform::write_file_atomic(path + name + ".xmp", sidecar_text.data(), sidecar_text.size());
        }
        return te::folder_path(path);
    }();
    return folder;
}

// Keeps the latest properties stored for each path. Entries are never dropped, since mark_missing
// does nothing.
class caching_index final : public te::assembler_index_i {
public:
    void mark_missing(te::folder_path, const std::vector<str::cached>&) override {}
    std::optional<prop::set> cached_sidecar(const te::file_path& path, std::int32_t last_write) override
    {
        const auto found = m_sets.find(path);
        // A hit needs the stored last_scan to equal the caller's last_write. A set without
        // last_scan counts as 0, so it misses for any other write time.
        if (found == m_sets.end() || found->second.get_int(prop::last_scan, 0) != last_write)
            return std::nullopt;
        return found->second;
    }
    // Stores the set as given, so last_scan must already be in it for a later lookup to hit.
    void store_sidecar(const te::file_path& path, const prop::set& properties) override { m_sets[path] = properties; }

private:
    std::map<te::file_path, prop::set> m_sets;
};

void assemble_parsing_sidecars(benchmark::State& state)
{
    te::null_assembler_index index;
    (void)sample_folder();  // made outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(te::item_assembler(index, sample_folder(), false).files().size());
    // Photos plus sidecars: 2,000 * 3 / 2 = 3,000 files an iteration. Multiplying before dividing
    // keeps the integer result exact.
    state.SetItemsProcessed(state.iterations() * photo_count * 3 / 2);
}
BENCHMARK(assemble_parsing_sidecars)->Unit(benchmark::kMillisecond);

void assemble_cached_sidecars(benchmark::State& state)
{
    // Declared outside the loop, so the sidecars stored by the untimed pass below are there for
    // the timed ones. An index made inside the loop would start empty and have every sidecar
    // parsed again.
    caching_index index;
    (void)te::item_assembler(index, sample_folder(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(te::item_assembler(index, sample_folder(), false).files().size());
    state.SetItemsProcessed(state.iterations() * photo_count * 3 / 2);
}
BENCHMARK(assemble_cached_sidecars)->Unit(benchmark::kMillisecond);

te::item_set make_items()
{
    const char* const albums[] = {"Rain", "Sun", "Snow", "Wind"};
    te::item_set set;
    for (int i = 0; i < item_count; ++i) {
        te::listed_file record;
        // The test for 10 comes first, so item 70 is an .mp3 although 7 divides it too. That gives
        // 2,000 .mp3, 2,572 .mp4 and 15,428 .jpg.
        const char* extension = i % 10 == 0 ? ".mp3" : i % 7 == 0 ? ".mp4" : ".jpg";
        record.path = te::file_path(te::folder_path("/photos"), "item" + std::to_string(i) + extension);
        record.size = std::uint64_t(i) * 977;
        auto item = std::make_shared<te::file_item>(record);
        // Creation dates repeat after 900 days: items 0, 900 and 1800 share one, so each day holds
        // 22 or 23 items.
        item->properties.set_date(prop::created, te::date_t(130'000'000'000'000'000ULL + std::uint64_t(i % 900) * te::date_t::ticks_per_day));
        if (i % 10 == 0) {
            // Only multiples of 10 get here, so i % 40 is 0, 10, 20 or 30, which makes four
            // artists.
            item->properties.set_string(prop::album_artist, "Artist " + std::to_string(i % 40));
            item->properties.set_string(prop::album, albums[i % 4]);
        }
        set.files.push_back(std::move(item));
    }
    return set;
}

void group_items(benchmark::State& state)
{
    const te::item_set set = make_items();
    te::null_browse_actions actions;
    te::section_display_modes modes;
    // Kept across iterations: from the second one on, build_groups is handed the groups left by
    // the one before.
    std::vector<std::shared_ptr<te::item_break>> groups;
    const te::search_t search;
    // The benchmark's argument is cast straight to the enumeration, so the 0 and 6 registered
    // below must follow if the enumerators are renumbered.
    const auto order = static_cast<te::sort_order>(state.range(0));
    for (auto _ : state)
        te::build_groups(set, groups, actions, search, order, modes, te::date_t::now().day_number());
    state.SetItemsProcessed(state.iterations() * item_count);
}
BENCHMARK(group_items)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond);

// What the user-interface thread adds when it posts a job on the shown
// items: their snapshots, with every value (Arg 0: thumbnails, queries) or
// only the preserved ones (Arg 1: the refresh).
void snapshot_items(benchmark::State& state)
{
    const te::item_set set = make_items();
    const auto values = state.range(0) == 0 ? te::snapshot_values::all : te::snapshot_values::preserved;
    for (auto _ : state)
        benchmark::DoNotOptimize(te::snapshots_of(set, values));
    state.SetItemsProcessed(state.iterations() * item_count);
}
BENCHMARK(snapshot_items)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The shown-item index a reload builds before its query (snapshots by path).
void index_shown_items(benchmark::State& state)
{
    const te::item_set set = make_items();
    for (auto _ : state) {
        // Made anew each iteration so that add starts from an empty index; building and destroying
        // it are both in the timing.
        te::item_path_index shown;
        shown.add(set);
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(state.iterations() * item_count);
}
BENCHMARK(index_shown_items)->Unit(benchmark::kMillisecond);

}  // namespace
