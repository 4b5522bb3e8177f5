// bench/duplicates_bench.cpp: the duplicate count of a query result
// (item_index_state::find_duplicates: the walk over every stored row, the
// grouping and the count on every core), over
//  - 100,000 and 200,000 pictures with real-like signatures, every tenth a
//    near copy of the one before (the cost per picture should stay flat);
//  - 10,000 copies of one picture (a copied folder or a burst of one scene);
// each with the peak of heap memory in use during the call, beside the
// peer: comparing every pair of 10,000 of the same signatures on one
// thread, as a search without an index does.
//
// Real-like signatures: each is computed (pix::calc_signature) from a
// made-up 32 x 32 scene: a sloping background and a few flat blobs and
// bars of random grey, with pixel noise; a near copy is its scene again with
// other noise (as a picture saved again). Signatures of independent
// random bytes would spread evenly over all 64 directions, which pictures'
// signatures never do.
#include "catalogue/file_item.h"
#include "catalogue/item_index_state.h"
#include "foundation/app_context.h"
#include "foundation/run_on_threads.h"
#include "media/image_signature.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int scene_side = 32;

// The scene of picture `source`, its noise drawn from `noise`.
te::image_signature scene_signature(std::uint32_t source, std::uint32_t noise)
{
    std::mt19937 shape(source * 2654435761u + 17);
    std::mt19937 grain(noise);
    const float base = float(shape() % 200);
    const float slope_x = float(int(shape() % 200) - 100) / 100.f;
    const float slope_y = float(int(shape() % 200) - 100) / 100.f;
    struct blob {
        float x, y, rx, ry, grey;
        bool bar;
    };
    std::vector<blob> blobs(2 + shape() % 6);
    for (blob& b : blobs)
        b = {float(shape() % scene_side), float(shape() % scene_side), float(2 + shape() % (scene_side / 2)),
             float(2 + shape() % (scene_side / 2)), float(shape() % 256), shape() % 2 == 0};
    std::vector<std::uint8_t> pixels(scene_side * scene_side * 4);
    for (int y = 0; y < scene_side; ++y)
        for (int x = 0; x < scene_side; ++x) {
            float grey = base + slope_x * x + slope_y * y;
            for (const blob& b : blobs) {
                const float dx = (x - b.x) / b.rx, dy = (y - b.y) / b.ry;
                if (b.bar ? std::fabs(dx) < 1 && std::fabs(dy) < 1 : dx * dx + dy * dy < 1)
                    grey = b.grey;
            }
            grey += float(int(grain() % 9) - 4);
            std::uint8_t* p = &pixels[std::size_t(y * scene_side + x) * 4];
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::clamp(grey, 0.f, 255.f));
            p[3] = 255;
        }
    return pix::calc_signature(pixels.data(), scene_side, scene_side * 4);
}

// `count` real-like signatures, made on every core.
std::vector<te::image_signature> real_like_signatures(std::size_t count)
{
    std::vector<te::image_signature> out(count);
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    te::run_on_threads(threads, [&](std::size_t part) {
        for (std::size_t i = part; i < count; i += threads) {
            const bool copy = i % 10 == 9;
            const auto source = static_cast<std::uint32_t>(copy ? i - 1 : i);
            out[i] = scene_signature(source, static_cast<std::uint32_t>(i));
        }
    });
    return out;
}

std::vector<std::shared_ptr<te::file_item>> pictures(const std::vector<te::image_signature>& signatures)
{
    std::vector<std::shared_ptr<te::file_item>> files;
    files.reserve(signatures.size());
    for (std::size_t i = 0; i < signatures.size(); ++i) {
        te::listed_file listed{te::file_path("/pictures/" + std::to_string(i / 1000) + "/p" + std::to_string(i) + ".jpg"),
                               0, 1000 + i, {}, {}};
        auto file = std::make_shared<te::file_item>(listed);
        file->signature = signatures[i];
        files.push_back(std::move(file));
    }
    return files;
}

// The heap in use, sampled every millisecond on a thread of its own
// while it lives; `peak()` is the most above what was in use at its start.
class heap_watch {
public:
    heap_watch() : m_base(in_use()), m_peak(m_base), m_thread([this] {
        while (!m_done.load()) {
            m_peak = std::max(m_peak.load(), in_use());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    })
    {
    }
    double peak_mb()
    {
        m_done = true;
        m_thread.join();
        return double(std::max(m_peak.load(), in_use()) - m_base) / 1e6;
    }

private:
    static std::size_t in_use() { return mallinfo2().uordblks; }
    std::size_t m_base;
    std::atomic<std::size_t> m_peak;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

struct run_state {
    te::app_context context{std::make_unique<platform::null_secret_backend>()};
    te::item_index_state index{context};
};

// Times find_duplicates over `files`, each also stored as a row of the
// index (as an indexed library is).
void time_duplicates(benchmark::State& state, const std::vector<std::shared_ptr<te::file_item>>& files)
{
    run_state run;
    for (const auto& file : files)
        run.index.update_properties(file->folder, {file->name, 0, static_cast<std::int64_t>(file->size)},
                                    file->properties, file->signature, {});
    for (auto _ : state)
        run.index.find_duplicates(files);
    // The heap is watched in a call of its own: the watch takes malloc's
    // locks, which would slow the timed calls.
    heap_watch watch;
    run.index.find_duplicates(files);
    const double peak_mb = watch.peak_mb();
    std::size_t with_copies = 0;
    for (const auto& file : files)
        with_copies += file->duplicates > 1;
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["with_copies"] = static_cast<double>(with_copies);
    state.counters["peak_heap_MB"] = peak_mb;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}

void duplicates_real_like(benchmark::State& state)
{
    const auto files = pictures(real_like_signatures(static_cast<std::size_t>(state.range(0))));
    time_duplicates(state, files);
}
BENCHMARK(duplicates_real_like)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->MeasureProcessCPUTime()->UseRealTime();

void duplicates_identical(benchmark::State& state)
{
    const std::vector<te::image_signature> same(static_cast<std::size_t>(state.range(0)), real_like_signatures(1)[0]);
    time_duplicates(state, pictures(same));
}
BENCHMARK(duplicates_identical)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()
    ->UseRealTime();

void peer_every_pair_10k(benchmark::State& state)
{
    const auto signatures = real_like_signatures(10'000);
    std::size_t similar = 0;
    for (auto _ : state) {
        similar = 0;
        for (std::size_t i = 0; i < signatures.size(); ++i)
            for (std::size_t j = i + 1; j < signatures.size(); ++j)
                similar += te::signature_is_similar(signatures[i], signatures[j]);
    }
    state.counters["similar_pairs"] = static_cast<double>(similar);
}
BENCHMARK(peer_every_pair_10k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
