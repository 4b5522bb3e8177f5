// bench/metadata_bench.cpp: how many photos per second the metadata path of
// the codecs reads (header scan, EXIF with its maker note, IPTC, XMP), on
// real-looking camera photos: camera-size JPEG data with a thumbnail and
// full EXIF, IPTC and XMP, made by tests/fixtures/camera/make-camera-files
// on first use (ImageMagick, exiftool and python3). Each file counts the
// properties it gave; a file that gives none stops the run with an error,
// so a reader that silently returns nothing cannot look fast. exiftool
// -fast reads the same files beside it for comparison.
#include "foundation/file_path.h"
#include "media/codecs.h"
#include "metadata/property_set.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int links_per_photo = 25;  // names per photo, all linked to one file

// Runs `argv` (no shell) with its output thrown away; true when it exits
// with status 0.
bool run_program(std::vector<std::string> argv)
{
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return failed == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The folder of camera photos, each under several names; made once.
const fs::path& camera_folder()
{
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / "tessavorin-camera-photos";
        const fs::path linked = fs::temp_directory_path() / "tessavorin-metadata-bench";
        const fs::path script = fs::path(TSV_SOURCE_DIR) / "tests" / "fixtures" / "camera" / "make-camera-files";
        if (!fs::exists(made / "canon-4000x3000.jpg") && !run_program({script.string(), made.string()})) {
            std::fprintf(stderr, "metadata_bench: %s failed\n", script.c_str());
            std::exit(EXIT_FAILURE);
        }
        fs::remove_all(linked);
        fs::create_directories(linked);
        for (const auto& photo : fs::directory_iterator(made))
            for (int i = 0; i < links_per_photo; ++i)
                fs::create_hard_link(photo.path(), linked / (std::to_string(i) + "-" + photo.path().filename().string()));
        return linked;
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

// exiftool -fast over the same files, one process per iteration.
void exiftool_fast(benchmark::State& state)
{
    const std::vector<te::file_path> paths = camera_photos();
    for (auto _ : state) {
        if (!run_program({"exiftool", "-fast", "-q", "-q", "-j", "-r", camera_folder().string()})) {
            state.SkipWithError("exiftool failed");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(exiftool_fast)->Unit(benchmark::kMillisecond)->UseRealTime();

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
