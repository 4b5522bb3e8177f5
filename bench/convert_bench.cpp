// bench/convert_bench.cpp: conversion to MP4 in frames per second.
//  - convert_720p: a 4 s 720p clip with sound (120 frames) converted by
//    av_converter with the program's settings (libx264 Main at the
//    "medium" preset, 10 Mbit/s; AAC at 192 kbit/s);
//  - ffmpeg_720p: the same clip through
//    `ffmpeg -c:v libx264 -preset medium -profile:v main -b:v 10M -c:a aac
//    -b:a 192k` in the same run (process start included).
// The ratio of the two should be close to 1. The clip is made once by
// bench/make-convert-fixtures.
#include "bench/bench_support.h"
#include "foundation/status.h"
#include "media/convert_mp4.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int clip_frames = 120;

const std::filesystem::path& folder()
{
    static const std::filesystem::path path =
        bench_support::fixture_folder("make-convert-fixtures", "tessavorin-convert-bench");
    return path;
}

void convert_720p(benchmark::State& state)
{
    te::av_converter converter;
    converter.destination = te::file_path((folder() / "converted.mp4").string());
    const te::file_path source((folder() / "clip-720p.mp4").string());
    for (auto _ : state) {
        if (!converter.convert(source, nullptr).ok())
            state.SkipWithError("conversion failed");
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(clip_frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(convert_720p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ffmpeg_720p(benchmark::State& state)
{
    const std::string source = (folder() / "clip-720p.mp4").string();
    const std::string target = (folder() / "peer.mp4").string();
    for (auto _ : state) {
        const auto out = test_support::run_program({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source, "-c:v",
                                                    "libx264", "-preset", "medium", "-profile:v", "main", "-b:v",
                                                    "10M", "-c:a", "aac", "-b:a", "192k", target});
        if (out.status != 0)
            state.SkipWithError("ffmpeg failed");
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(clip_frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ffmpeg_720p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
