// bench/write_bench.cpp: how long one metadata write takes, beside exiftool
// doing the same edit on the same file. Files: the writer tests' sample
// video with 32 MiB of free space behind it (both tools rewrite the whole
// file) and the sample photo (ours goes through Exempi on a private copy).
// Each iteration writes a title into the file.
#include "foundation/file_path.h"
#include "metadata/metadata_edits.h"
#include "metadata/mp4_writer.h"
#include "metadata/property_key.h"
#include "metadata/xmp_writer.h"

#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh copy of the sample `name` in the bench's scratch folder; a video
// gets `padding` bytes of free box appended.
std::string sample(const std::string& name, std::uint32_t padding)
{
    const fs::path folder = fs::temp_directory_path() / "tessavorin-write-bench";
    fs::create_directories(folder);
    const fs::path copy = folder / name;
    fs::copy_file(fs::path(TSV_SOURCE_DIR) / "tests" / "fixtures" / "writes" / name, copy,
                  fs::copy_options::overwrite_existing);
    if (padding >= 8) {
        std::ofstream out(copy, std::ios::binary | std::ios::app);
        const char header[8] = {char(padding >> 24), char(padding >> 16), char(padding >> 8), char(padding),
                                'f', 'r', 'e', 'e'};
        out.write(header, 8);
        const std::string zeros(padding - 8, '\0');
        out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    return copy.string();
}

prop::metadata_edits title(std::int64_t n)
{
    prop::metadata_edits edits;
    edits.values.set_string(prop::title, "Title " + std::to_string(n));
    return edits;
}

constexpr std::uint32_t video_padding = 32u << 20;

void mp4_write(benchmark::State& state)
{
    const std::string path = sample("video.mp4", video_padding);
    std::int64_t n = 0;
    for (auto _ : state)
        if (!prop::mp4::update(te::file_path(path), title(++n), {}).ok())
            state.SkipWithError("write failed");
}

void exiftool_mp4_write(benchmark::State& state)
{
    const std::string path = sample("video.mp4", video_padding);
    std::int64_t n = 0;
    for (auto _ : state)
        if (test_support::run_program({"exiftool", "-q", "-overwrite_original", "-Title=Title " + std::to_string(++n),
                                       path}).status != 0)
            state.SkipWithError("exiftool failed");
}

void jpeg_xmp_write(benchmark::State& state)
{
    const std::string path = sample("photo.jpg", 0);
    std::int64_t n = 0;
    for (auto _ : state)
        if (!prop::xmp_io::update(te::file_path(path), title(++n), {}).ok())
            state.SkipWithError("write failed");
}

void exiftool_jpeg_xmp_write(benchmark::State& state)
{
    const std::string path = sample("photo.jpg", 0);
    std::int64_t n = 0;
    for (auto _ : state)
        if (test_support::run_program({"exiftool", "-q", "-overwrite_original",
                                       "-XMP-dc:Title=Title " + std::to_string(++n), path}).status != 0)
            state.SkipWithError("exiftool failed");
}

BENCHMARK(mp4_write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(exiftool_mp4_write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(jpeg_xmp_write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(exiftool_jpeg_xmp_write)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
