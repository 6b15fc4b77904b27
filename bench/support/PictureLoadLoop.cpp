/*
 * Google Benchmark helpers that time whole picture loads and report them as seconds per megapixel.
 */
#include "support/PictureLoadLoop.h"

#include "platform/picture/PictureFile.h"

namespace ortivue::bench {

void perMegapixel(benchmark::State& state, double megapixels)
{
    // The rate counter gives megapixels times iterations over time, and inverting it gives seconds
    // per megapixel: 12 MP loaded in 0.6 s reads 0.05.
    state.counters["s_per_MP"] =
        benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void loadFileEachIteration(benchmark::State& state, const QString& path, double megapixels)
{
    for (auto _ : state) {
        Picture picture;
        if (loadPictureFile(path, picture) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(picture.image().constBits());
    }
    perMegapixel(state, megapixels);
}

} // namespace ortivue::bench
