// One page from SANE's test backend through our acquisition, side by side with SANE's own
// command-line front end scanning the same device with the same options in the same run.
#include "platform/scan/ScanAcquisition.h"
#include "support/SaneTestBackend.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>

using namespace ortivue;

namespace {

SaneSession* session = nullptr;

void BM_AcquireDefaultPage(benchmark::State& state)
{
    for (auto _ : state) {
        const ScanResult result = acquireScan(*session, QStringLiteral("test:0"));
        if (result.error != 0)
            state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(result);
    }
}
// Few iterations: SANE's test backend cancels its reader thread at the end of every page, and
// very rarely that leaves a lock of the C library held and the next page hangs.
BENCHMARK(BM_AcquireDefaultPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

// scanimage starts a process and initialises SANE each time; that is what a user of the
// command line pays too.
void BM_ScanimageDefaultPage(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess scanimage;
        scanimage.setStandardOutputFile(QProcess::nullDevice());
        scanimage.start(QStringLiteral("scanimage"), {QStringLiteral("-d"), QStringLiteral("test:0")});
        if (!scanimage.waitForFinished(30000) || scanimage.exitCode() != 0)
            state.SkipWithError("scanimage failed");
    }
}
BENCHMARK(BM_ScanimageDefaultPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    test::SaneTestBackend backend;
    session = new SaneSession;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete session;
    return 0;
}
