// bench/thumbnail_bench.cpp: the cost of a 256-pixel thumbnail of
// camera-size JPEGs (24 MP baseline and progressive, 12 MP), beside the
// peers on the same files in the same run: `djpeg -scale 1/8` (the decode
// floor of a reduced JPEG decode; the goal is at most 1.10 times it) and
// `vipsthumbnail -s 256` on one thread (the thumbnailer to beat); and of a
// 1080p H.264 video (its frame at 10 % of its length) beside
// `ffmpegthumbnailer -s 256` on the same file; of two 20 MP DNGs (from a
// preview) beside `simple_dcraw -e` on the same file (LibRaw's own
// extraction of its largest preview, without decoding or scaling it): one
// laid out as a camera's (a 256 x 171 RGB thumbnail in IFD 0, a 1024 x 683
// JPEG preview in a SubIFD; the goal is at most 1.5 times the peer), and
// one with a full-size JPEG preview only, where `djpeg -scale 1/8` of that
// preview is the decode floor (and, without a process start, libjpeg-turbo's
// own decode of its bytes in memory at 1/8: there the thumbnail cannot beat
// the peer, which extracts the preview without decoding it, since even a
// 1/8 decode reads every coefficient of the 20 MP picture); the camera-like
// DNG's thumbnail at the catalogue's 300 pixels and the peer interleaved and
// both counted as CPU time (raw_thumbnail_beside_simple_dcraw); and of a 12 MP
// Photoshop document
// beside ImageMagick's `convert x.psd[0] -thumbnail 256x256`. The files are
// made once by bench/make-thumbnail-fixtures. All figures are wall time on
// one core; djpeg, ffmpegthumbnailer and ImageMagick (one file a run) include
// their process start (ImageMagick's, about 90 ms, is the counter start_ms);
// vipsthumbnail and simple_dcraw are timed per file without it (their start
// is the counter start_ms). ImageMagick is not timed per file: given several
// documents it holds them all and its cost stops being linear. The
// allocator is set as the program sets it for its workers (blocks of a few
// MB reused from the heap, not mapped and faulted in anew each time).
#include "foundation/file_path.h"
#include "media/codecs.h"
#include "media/surface_scaler.h"
#include "metadata/property_set.h"
#include "platform/threads.h"

#include "bench_support.h"
#include "thumbnail_timing.h"
#include "tests/support/run_program.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The allocator as the program sets it at start for its thumbnail workers.
[[maybe_unused]] const bool allocator_tuned = (platform::tune_allocator_for_workers(), true);

const char* const pictures[] = {"camera-24mp.jpg", "camera-24mp-progressive.jpg", "camera-12mp.jpg", "phone-1080p.mp4",
                                "camera-20mp.dng", "document-12mp.psd", "camera-20mp-previews.dng"};
constexpr int video = 3;
constexpr int raw_file = 4;  // one full-size JPEG preview
constexpr int document = 5;
constexpr int camera_raw_file = 6;  // a thumbnail and a medium preview

std::string picture(int index)
{
    static const std::filesystem::path folder =
        bench_support::fixture_folder("make-thumbnail-fixtures", "tessavorin-thumbnail-bench");
    return (folder / pictures[index]).string();
}

void thumbnail(benchmark::State& state)
{
    bench_support::time_thumbnails(state, te::file_path(picture(static_cast<int>(state.range(0)))));
    state.SetLabel(pictures[state.range(0)]);
}

// The camera-like DNG's thumbnail at the catalogue's side (300), which its
// 256 x 171 thumbnail does not reach: the 1024 x 683 JPEG preview is read.
void thumbnail_catalogue_side(benchmark::State& state)
{
    const te::file_path path(picture(camera_raw_file));
    pix::codecs set;
    for (auto _ : state) {
        prop::set props;
        const auto out = set.thumbnail(path, props, {300, 300});
        if (!out)
            state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(out ? out->pixels.data() : nullptr);
    }
    state.SetLabel(pictures[camera_raw_file]);
}

// The scaling step of that thumbnail alone: the DNG's 1024 x 683 preview
// decoded at 1/2 (512 x 342), fitted into 300 x 200 by libswscale's bicubic
// filter (0, what thumbnails used before) and by area averaging (1, what
// they use now).
void scale_camera_preview(benchmark::State& state)
{
    const std::filesystem::path raw = picture(camera_raw_file);
    std::ifstream file(raw.parent_path() / "camera-20mp-medium.jpg", std::ios::binary);
    const std::string jpeg{std::istreambuf_iterator<char>(file), {}};
    pix::codecs set;
    const auto medium = set.decode_jpeg_to_surface(
        pix::const_buffer(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()), {300, 300});
    if (!medium) {
        state.SkipWithError("the medium preview does not decode");
        return;
    }
    const pix::surface& decoded = *medium;
    const auto filter = state.range(0) ? pix::scale_filter::area : pix::scale_filter::bicubic;
    pix::surface_scaler scaler;
    for (auto _ : state) {
        const auto out = scaler.scale(decoded, {300, 200}, filter);
        if (!out)
            state.SkipWithError("no scaling");
        benchmark::DoNotOptimize(out ? out->pixels.data() : nullptr);
    }
    state.SetLabel(std::to_string(decoded.width) + "x" + std::to_string(decoded.height) + " to 300x200");
}

// Peers that take many files in one run are timed per file without their
// start, as the thumbnails above are (bench_support::time_peer_per_file),
// on the same file read this many times.
constexpr int peer_files = 10;

std::vector<std::string> repeated(std::vector<std::string> argv, const std::string& input, int times)
{
    for (int i = 0; i < times; ++i)
        argv.push_back(input);
    return argv;
}

void run_djpeg_eighth(benchmark::State& state, const std::string& path)
{
    for (auto _ : state)
        if (test_support::run_program({"djpeg", "-scale", "1/8", "-outfile", "/dev/null", path}).status != 0)
            state.SkipWithError("djpeg failed (package libjpeg-turbo-progs)");
}

void djpeg_eighth(benchmark::State& state)
{
    run_djpeg_eighth(state, picture(static_cast<int>(state.range(0))));
    state.SetLabel(pictures[state.range(0)]);
}

// The DNG's embedded preview, as the fixture script wrote it into the DNG.
void djpeg_eighth_dng_preview(benchmark::State& state)
{
    const std::filesystem::path raw = picture(raw_file);
    run_djpeg_eighth(state, (raw.parent_path() / "camera-20mp-preview.jpg").string());
    state.SetLabel("camera-20mp.dng's preview");
}

void vipsthumbnail_one_thread(benchmark::State& state)
{
    const std::string path = picture(static_cast<int>(state.range(0)));
    const std::string out = (std::filesystem::temp_directory_path() / "tessavorin-thumbnail-bench" / "vips-%s.png").string();
    setenv("VIPS_CONCURRENCY", "1", 1);
    bench_support::time_peer_per_file(
        state, peer_files,
        [&](int k) {
            std::vector<std::string> argv = repeated({"vipsthumbnail"}, path, k);
            argv.insert(argv.end(), {"-s", "256", "-o", out});
            return argv;
        },
        "libvips-tools");
    state.SetLabel(pictures[state.range(0)]);
}

void ffmpegthumbnailer_tenth(benchmark::State& state)
{
    const std::string path = picture(video);
    const std::string out = (std::filesystem::temp_directory_path() / "tessavorin-thumbnail-bench" / "video.png").string();
    for (auto _ : state)
        if (test_support::run_program({"ffmpegthumbnailer", "-i", path, "-o", out, "-s", "256", "-t", "10%"}).status != 0)
            state.SkipWithError("ffmpegthumbnailer failed (package ffmpegthumbnailer)");
    state.SetLabel(pictures[video]);
}

void simple_dcraw_preview(benchmark::State& state)
{
    const std::string path = picture(static_cast<int>(state.range(0)));
    bench_support::time_peer_per_file(
        state, peer_files, [&](int k) { return repeated({"simple_dcraw", "-e"}, path, k); }, "libraw-bin");
    state.SetLabel(pictures[state.range(0)]);
}

// CPU seconds this thread has used.
double thread_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU seconds (user and system) of the child processes waited for so far.
double children_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds of `count` decodes of `jpeg` at 1/8 by the TurboJPEG API;
// negative when one fails. Every coefficient is still read: the floor of
// any decode of the picture.
double eighth_decodes(const std::string& jpeg, int count)
{
    tjhandle decoder = tjInitDecompress();
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colour_space = 0;
    double spent = -1;
    if (decoder != nullptr
        && tjDecompressHeader3(decoder, bytes, jpeg.size(), &width, &height, &subsampling, &colour_space) == 0) {
        std::vector<unsigned char> pixels(static_cast<std::size_t>((width + 7) / 8) * ((height + 7) / 8) * 4);
        const double start = thread_cpu_seconds();
        bool decoded = true;
        for (int i = 0; i < count && decoded; ++i)
            decoded = tjDecompress2(decoder, bytes, jpeg.size(), pixels.data(), (width + 7) / 8, 0, (height + 7) / 8,
                                    TJPF_BGRX, 0) == 0;
        spent = decoded ? thread_cpu_seconds() - start : -1;
    }
    if (decoder != nullptr)
        tjDestroy(decoder);
    return spent;
}

// The same preview's bytes decoded at 1/8 by the TurboJPEG API in this
// process: the floor of any decode of it, without djpeg's start (each
// iteration also makes its decoder and reads the header, a small part).
void turbojpeg_eighth_dng_preview(benchmark::State& state)
{
    const std::filesystem::path raw = picture(raw_file);
    std::ifstream file(raw.parent_path() / "camera-20mp-preview.jpg", std::ios::binary);
    const std::string jpeg{std::istreambuf_iterator<char>(file), {}};
    for (auto _ : state)
        if (eighth_decodes(jpeg, 1) < 0) {
            state.SkipWithError("no TurboJPEG decoder, or the preview does not decode");
            return;
        }
    state.SetLabel("camera-20mp.dng's preview");
}

// The camera-like DNG's 300-pixel thumbnail beside `simple_dcraw -e` on the
// same file, interleaved in every iteration and both counted as CPU time
// (what perf's task-clock counts, so that other work on the machine does
// not count), each per file of peer_files without its first file (the
// peer's start, and caches that the other's runs left cold): the thumbnails
// made on this thread, the peer's processes. The iteration time
// is ours per file; the counters are ours and the peer's per file in ms and
// their ratio over the whole run (the goal: at most 1.5), and the floor of
// decoding the 1024 x 683 preview in the same rounds (libjpeg-turbo at 1/8,
// which reads every coefficient; eighth_decode_ms) with its ratio to the
// peer.
void raw_thumbnail_beside_simple_dcraw(benchmark::State& state)
{
    const std::string path = picture(camera_raw_file);
    const te::file_path file(path);
    std::ifstream medium(std::filesystem::path(path).parent_path() / "camera-20mp-medium.jpg", std::ios::binary);
    const std::string preview{std::istreambuf_iterator<char>(medium), {}};
    pix::codecs set;
    double ours = 0;
    double peer = 0;
    double floor = 0;
    // CPU seconds of `count` thumbnails; negative when one is not made.
    const auto make = [&](int count) {
        const double start = thread_cpu_seconds();
        for (int i = 0; i < count; ++i) {
            prop::set props;
            const auto out = set.thumbnail(file, props, {300, 300});
            if (!out)
                return -1.0;
            benchmark::DoNotOptimize(out->pixels.data());
        }
        return thread_cpu_seconds() - start;
    };
    for (auto _ : state) {
        // The first thumbnail after the peer's runs is left out, as the
        // peer's first file is: it meets cold caches and the pages that
        // starting the peer (a fork) left to be faulted in again.
        const double warm_up = make(1);
        const double many_made = make(peer_files);
        if (warm_up < 0 || many_made < 0) {
            state.SkipWithError("no thumbnail");
            return;
        }
        const double made = many_made / peer_files;
        double before = children_cpu_seconds();
        const bool one = test_support::run_program(repeated({"simple_dcraw", "-e"}, path, 1)).status == 0;
        const double one_file = children_cpu_seconds() - before;
        before = children_cpu_seconds();
        const bool many = test_support::run_program(repeated({"simple_dcraw", "-e"}, path, peer_files)).status == 0;
        const double many_files = children_cpu_seconds() - before;
        if (!one || !many) {
            state.SkipWithError("simple_dcraw failed (package libraw-bin)");
            return;
        }
        const double decodes = eighth_decodes(preview, peer_files);
        if (decodes < 0) {
            state.SkipWithError("the medium preview does not decode");
            return;
        }
        state.SetIterationTime(made);
        ours += made;
        peer += std::max(0.0, (many_files - one_file) / (peer_files - 1));
        floor += decodes / peer_files;
    }
    const auto rounds = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours * 1000 / rounds;
    state.counters["simple_dcraw_ms"] = peer * 1000 / rounds;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0;
    state.counters["eighth_decode_ms"] = floor * 1000 / rounds;
    state.counters["floor_ratio"] = peer > 0 ? floor / peer : 0;
    state.SetLabel(pictures[camera_raw_file]);
}

void imagemagick_document(benchmark::State& state)
{
    const std::string path = picture(document);
    const std::string out = (std::filesystem::temp_directory_path() / "tessavorin-thumbnail-bench" / "document.png").string();
    const std::string blank = (std::filesystem::temp_directory_path() / "tessavorin-thumbnail-bench" / "blank.png").string();
    const auto start = std::chrono::steady_clock::now();
    if (test_support::run_program({"convert", "-size", "1x1", "xc:white", blank}).status != 0) {
        state.SkipWithError("convert failed (package imagemagick)");
        return;
    }
    state.counters["start_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state)
        if (test_support::run_program({"convert", path + "[0]", "-thumbnail", "256x256", out}).status != 0)
            state.SkipWithError("convert failed (package imagemagick)");
    state.SetLabel(pictures[document]);
}

BENCHMARK(thumbnail)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(thumbnail_catalogue_side)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(scale_camera_preview)->ArgName("area")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(djpeg_eighth)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(vipsthumbnail_one_thread)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(ffmpegthumbnailer_tenth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(djpeg_eighth_dng_preview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(turbojpeg_eighth_dng_preview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(simple_dcraw_preview)->Arg(camera_raw_file)->Arg(raw_file)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(raw_thumbnail_beside_simple_dcraw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
BENCHMARK(imagemagick_document)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
