// bench/metadata_bench.cpp: how many photos per second the metadata path of
// the codecs reads (header scan, EXIF with its maker note, IPTC, XMP), on
// real-looking camera photos: camera-size JPEG data with a thumbnail and
// full EXIF, IPTC and XMP, made by tests/fixtures/camera/make-camera-files
// on first use (ImageMagick, exiftool and python3). Each file counts the
// properties it gave; a file that gives none stops the run with an error,
// so a reader that silently returns nothing cannot look fast. Each photo is
// copied under several names (distinct files, each read from its own
// pages). exiftool -fast reads the same files beside it for comparison,
// timed per file without its start as the reader is
// (bench_support::time_peer_per_file).
#include "foundation/file_path.h"
#include "media/codecs.h"
#include "metadata/property_set.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int copies_per_photo = 25;  // copies of each photo, under names of their own

// The folder of camera photos, each copied under several names; made once.
const fs::path& camera_folder()
{
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / "tessavorin-camera-photos";
        const fs::path copies = fs::temp_directory_path() / "tessavorin-metadata-bench";
        const fs::path script = fs::path(TSV_SOURCE_DIR) / "tests" / "fixtures" / "camera" / "make-camera-files";
        if (!fs::exists(made / "canon-4000x3000.jpg")
            && test_support::run_program({script.string(), made.string()}).status != 0) {
            std::fprintf(stderr, "metadata_bench: %s failed\n", script.c_str());
            std::exit(EXIT_FAILURE);
        }
        fs::remove_all(copies);
        fs::create_directories(copies);
        for (const auto& photo : fs::directory_iterator(made))
            for (int i = 0; i < copies_per_photo; ++i)
                fs::copy_file(photo.path(), copies / (std::to_string(i) + "-" + photo.path().filename().string()));
        return copies;
    }();
    return folder;
}

std::vector<te::file_path> camera_photos()
{
    std::vector<te::file_path> paths;
    for (const auto& entry : fs::directory_iterator(camera_folder()))
        paths.emplace_back(entry.path().string());
    return paths;
}

// The non-empty properties read from `path`.
std::size_t properties_of(pix::codecs& c, const te::file_path& path)
{
    pix::image picture;
    prop::set set;
    (void)c.scan_metadata(path, picture, set);
    std::size_t count = 0;
    for (const prop::key_val& e : set)
        count += !e.is_empty();
    return count;
}

void read_camera_photos(benchmark::State& state)
{
    const std::vector<te::file_path> paths = camera_photos();
    std::size_t properties = 0;
    for (auto _ : state) {
        pix::codecs c;
        properties = 0;
        for (const auto& path : paths) {
            const std::size_t found = properties_of(c, path);
            if (found == 0) {
                state.SkipWithError(("no properties read from " + path.str()).c_str());
                std::fprintf(stderr, "metadata_bench: no properties read from %s\n", path.str().c_str());
                std::exit(EXIT_FAILURE);
            }
            properties += found;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
    state.counters["properties_per_file"] = double(properties) / double(paths.size());
}
BENCHMARK(read_camera_photos)->Unit(benchmark::kMillisecond);

// exiftool -fast over the same files, per file without its start.
void exiftool_fast(benchmark::State& state)
{
    const std::vector<te::file_path> paths = camera_photos();
    bench_support::time_peer_per_file(
        state, static_cast<int>(paths.size()),
        [&](int k) {
            std::vector<std::string> argv{"exiftool", "-fast", "-q", "-q", "-j"};
            for (int i = 0; i < k; ++i)
                argv.push_back(paths[static_cast<std::size_t>(i)].str());
            return argv;
        },
        "libimage-exiftool-perl");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(exiftool_fast)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// One hostile file (tests/fixtures/crafted): EXIF sub-directory pointers into
// the entry table already read, with long texts. Argument 0 the 64 KB JPEG,
// 1 the 158 KB TIFF; each must cost milliseconds at most.
void read_crafted_exif(benchmark::State& state)
{
    const char* name = state.range(0) == 0 ? "crafted-exif.jpg" : "crafted-exif.tif";
    const te::file_path path(std::string(TSV_SOURCE_DIR) + "/tests/fixtures/crafted/" + name);
    pix::codecs c;
    for (auto _ : state) {
        pix::image picture;
        prop::set set;
        benchmark::DoNotOptimize(c.scan_metadata(path, picture, set));
    }
    state.SetLabel(name);
}

BENCHMARK(read_crafted_exif)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
