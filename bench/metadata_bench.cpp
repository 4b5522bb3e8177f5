// bench/metadata_bench.cpp: how many photos per second the metadata path of
// the codecs reads (header scan, EXIF, IPTC, XMP). The folder is made once:
// copies of the sample photos (JPEG with EXIF, IPTC, XMP and a thumbnail;
// TIFF in both byte orders; PNG and GIF with XMP), 100 of each, in a scratch
// folder. Each iteration reads every file of the folder once.
#include "foundation/file_path.h"
#include "media/codecs.h"
#include "metadata/property_set.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& photo_folder()
{
    static const std::vector<std::string> files = [] {
        namespace fs = std::filesystem;
        const fs::path folder = fs::temp_directory_path() / "tessavorin-metadata-bench";
        fs::create_directories(folder);
        const fs::path fixtures = fs::path(TSV_SOURCE_DIR) / "tests" / "fixtures" / "photos";
        std::vector<std::string> paths;
        for (const char* name : {"camera.jpg", "big-endian.tif", "little-endian.tif", "xmp.png", "xmp.gif", "latin1.jpg"}) {
            for (int i = 0; i < 100; ++i) {
                const fs::path copy = folder / (std::to_string(i) + "-" + name);
                fs::copy_file(fixtures / name, copy, fs::copy_options::overwrite_existing);
                paths.push_back(copy.string());
            }
        }
        return paths;
    }();
    return files;
}

void read_properties(benchmark::State& state)
{
    const auto& files = photo_folder();
    std::vector<te::file_path> paths;
    for (const auto& f : files)
        paths.emplace_back(f);
    for (auto _ : state) {
        codecs c;
        for (const auto& path : paths) {
            pix::image picture;
            prop::set set;
            benchmark::DoNotOptimize(c.scan_metadata(path, picture, set));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
}

BENCHMARK(read_properties)->Unit(benchmark::kMillisecond);

}  // namespace
