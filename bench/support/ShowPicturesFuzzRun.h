#pragma once

#include "support/ShowPicturesRun.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QStringList>

namespace ortivue::bench {

// Runs damaged files through the real program's "--show-pictures" and reports what it saw as
// counters; a hang, crash or memory blow-up fails the benchmark, naming the folder where the
// files that do so alone were kept.
inline void runShowPicturesFuzz(benchmark::State& state, const QString& dataDir, const QStringList& cases,
                                const QString& faultsName)
{
    const QString faults = QDir::current().filePath(faultsName);
    const test::FuzzTally tally = test::fuzzShowPictures(QStringLiteral(ORTIVUE_PROGRAM), dataDir, cases, faults);
    state.counters["files"] = tally.files;
    state.counters["slowest_run_ms"] = double(tally.worstMs);
    state.counters["largest_MB"] = double(tally.worstPeakKb) / 1024;
    state.counters["hung"] = tally.hung;
    state.counters["crashed"] = tally.crashed;
    state.counters["over_600MB"] = tally.overMemory;
    if (!tally.clean())
        state.SkipWithError(qPrintable(tally.summary() + QStringLiteral(" (faults in ") + faults + u')'));
}

} // namespace ortivue::bench
