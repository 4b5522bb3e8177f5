// bench/thumbnail_timing.h: the timed loop of a 256-pixel thumbnail, shared
// by the benchmarks that measure one or set a goal by it.
#pragma once

#include "foundation/file_path.h"
#include "media/codecs.h"
#include "metadata/property_set.h"

#include <benchmark/benchmark.h>

namespace bench_support {

// Makes the thumbnail of `path` fitted into 256 x 256 once per iteration
// with one codecs set, as a thumbnail worker does; skips with an error when
// there is none.
inline void time_thumbnails(benchmark::State& state, const te::file_path& path)
{
    pix::codecs set;
    for (auto _ : state) {
        prop::set props;
        const auto out = set.thumbnail(path, props, {256, 256});
        if (!out)
            state.SkipWithError("no thumbnail");
        benchmark::DoNotOptimize(out ? out->pixels.data() : nullptr);
    }
}

}  // namespace bench_support
