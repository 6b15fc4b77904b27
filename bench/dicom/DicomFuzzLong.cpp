// The long form of the DICOM fuzz run: 3,000 damaged DICOM files (uncompressed, RLE, JPEG
// baseline and lossless, made with DCMTK) through the real program's "--show-pictures",
// eight to a run. Fails when a run hangs past 10 s, crashes or grows past 600 MB; the files
// that do so alone are kept in the faults folder it names. Counters: the slowest run and
// the largest resident size.
#include "support/BenchMain.h"
#include "support/DicomFuzzCases.h"
#include "support/ShowPicturesFuzzRun.h"
#include "support/TempFolder.h"

#include <QCoreApplication>

using namespace ortivue;

namespace {

void BM_DicomFuzzLong(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        test::TempFolder folder;
        QString error;
        const QStringList seeds = test::writeDicomFuzzSeeds(folder.path(), error);
        if (seeds.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        const QStringList cases = test::writeDicomFuzzCases(seeds, folder.file(QStringLiteral("cases")), count, 4242);
        bench::runShowPicturesFuzz(state, folder.file("data"), cases, QStringLiteral("dicom-fuzz-faults"));
    }
}
BENCHMARK(BM_DicomFuzzLong)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
