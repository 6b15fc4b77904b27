#pragma once

#include <QString>
#include <benchmark/benchmark.h>

namespace ortivue::bench {

// The counter "s_per_MP": seconds per megapixel of a picture of `megapixels` handled once
// per iteration.
void perMegapixel(benchmark::State& state, double megapixels);

// Loads the picture file the way the workstation does, once per iteration, with its
// full pixels in hand; a failed load ends the run with an error. Reports s_per_MP.
void loadFileEachIteration(benchmark::State& state, const QString& path, double megapixels);

} // namespace ortivue::bench
