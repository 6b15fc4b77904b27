// Painting a thumbnail-sized picture box that holds a full camera frame: the first paint
// scales the picture, later paints only copy the cached view.
#include "support/BenchMain.h"
#include "support/GeneratedPictures.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <memory>

using namespace ortivue;

namespace {

// Builds a fresh box at the size the benchmarks render into, so each box starts without a cached
// view until its first render.
std::unique_ptr<PictureBox> thumbnail(const Picture& picture)
{
    auto box = std::make_unique<PictureBox>();
    box->resize(150, 110);
    box->setPicture(picture);
    return box;
}

void BM_PictureBoxFirstPaint(benchmark::State& state)
{
    const Picture picture = bench::cameraFrame();
    QImage target(150, 110, QImage::Format_RGB32);
    for (auto _ : state) {
        // Building and destroying the box are paused out of the timing, so each iteration measures
        // only the first render, which includes scaling the full frame.
        state.PauseTiming();
        auto box = thumbnail(picture);
        state.ResumeTiming();
        box->render(&target);
        benchmark::DoNotOptimize(target.constBits());
        state.PauseTiming();
        box.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PictureBoxFirstPaint)->Unit(benchmark::kMicrosecond);

void BM_PictureBoxCachedPaint(benchmark::State& state)
{
    const Picture picture = bench::cameraFrame();
    QImage target(150, 110, QImage::Format_RGB32);
    auto box = thumbnail(picture);
    // One render before the loop builds the cached view; the build count taken here lets the
    // benchmark fail if any timed render rebuilt it.
    box->render(&target);
    const int builds = box->viewBuilds();
    for (auto _ : state) {
        box->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    if (box->viewBuilds() != builds)
        state.SkipWithError("the cached view was rebuilt");
}
BENCHMARK(BM_PictureBoxCachedPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
