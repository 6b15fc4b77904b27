// The long form of the picture fuzz run: 3,000 damaged JPEG, BMP and PNG files through the
// real program's "--show-pictures", eight to a run. Fails when a run hangs past 10 s,
// crashes or grows past 600 MB; the files that do so alone are kept in the faults folder
// it names. Counters: the slowest run and the largest resident size.
#include "support/BenchMain.h"
#include "support/PictureFuzzCases.h"
#include "support/ShowPicturesFuzzRun.h"
#include "support/TempFolder.h"

#include <QCoreApplication>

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
        bench::runShowPicturesFuzz(state, folder.file("data"), cases, QStringLiteral("picture-fuzz-faults"));
    }
}
BENCHMARK(BM_PictureFuzzLong)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
