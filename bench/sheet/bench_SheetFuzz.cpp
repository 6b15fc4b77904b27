// The long sheet fuzz run: a few thousand mutated sheets printed through
// `ortivue --print-pdf`, one process each. It reports the slowest case and the largest
// process, and fails on a crash, a case over 10 s or a process over 600 MB.
#include "SheetFuzzer.h"

#include "support/BenchMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ortivue;

namespace {

void BM_SheetFuzz(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString binary = qEnvironmentVariable("ORTIVUE_SHEET_FUZZ_BINARY", QStringLiteral(ORTIVUE_BINARY));
        test::SheetFuzzer fuzzer(binary, folder.path(), quint32(state.range(1)));
        const test::SheetFuzzReport report = fuzzer.run(int(state.range(0)));
        state.counters["cases"] = report.cases;
        state.counters["printed"] = report.printed;
        state.counters["refused"] = report.refused;
        state.counters["slowest_s"] = report.slowestSeconds;
        state.counters["largest_MB"] = double(report.largestResidentBytes) / (1 << 20);
        state.counters["failures"] = double(report.failures.size());
        if (!report.failures.isEmpty()) {
            folder.setAutoRemove(false); // the failing cases stay for a look
            state.SkipWithError(qPrintable(report.failures.join(QLatin1Char('\n'))));
        }
    }
}
BENCHMARK(BM_SheetFuzz)->Args({3000, 2026})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
