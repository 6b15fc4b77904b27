// The long form of the picture fuzz run: 3,000 damaged JPEG, BMP and PNG files through the
// real program's "--show-pictures", eight to a run. Fails when a run hangs past 10 s,
// crashes or grows past 600 MB; the files that do so alone are kept in the faults folder
// it names. Counters: the slowest run and the largest resident size.
#include "support/BenchMain.h"
#include "support/PictureFuzzCases.h"
#include "support/ShowPicturesRun.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>

using namespace ortivue;

namespace {

void BM_PictureFuzzLong(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        test::TempFolder folder;
        const QList<test::PictureSeed> seeds =
            test::pictureFuzzSeeds({QStringLiteral(PICTURE_FIXTURES "/rle8-odd-width-padded-runs.bmp")});
        const QStringList cases = test::writePictureFuzzCases(seeds, folder.file(QStringLiteral("cases")), count, 4242);
        const QString faults = QDir::current().filePath(QStringLiteral("picture-fuzz-faults"));
        const test::FuzzTally tally =
            test::fuzzShowPictures(QStringLiteral(ORTIVUE_PROGRAM), folder.file("data"), cases, faults);
        state.counters["files"] = tally.files;
        state.counters["slowest_run_ms"] = double(tally.worstMs);
        state.counters["largest_MB"] = double(tally.worstPeakKb) / 1024;
        state.counters["hung"] = tally.hung;
        state.counters["crashed"] = tally.crashed;
        state.counters["over_600MB"] = tally.overMemory;
        if (!tally.clean())
            state.SkipWithError(qPrintable(tally.summary() + QStringLiteral(" (faults in ") + faults + u')'));
    }
}
BENCHMARK(BM_PictureFuzzLong)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
