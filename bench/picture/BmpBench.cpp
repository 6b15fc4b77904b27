// Our BMP reader against Qt's, side by side in one run, on a large valid file: a
// 4000 x 3000 picture as 24-bit BMP and as 8-bit palette BMP.
//   Ours   loadPictureFile, which reads the file and decodes it with its own reader.
//   Qt     QImageReader on the same file, then the conversion to the working 24-bit
//          layout that loading through Qt needed.
// Wall-clock time; the counter s_per_MP is seconds per megapixel. Compare the two rows
// of a kind: their ratio is the figure, not the absolute times of a shared machine.
#include "platform/picture/PictureFile.h"
#include "support/BenchMain.h"
#include "support/GeneratedPictures.h"
#include "support/PictureLoadLoop.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace ortivue;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kMegapixels = kWidth * kHeight / 1e6;

const QString& bmpFile(bool paletted)
{
    static QTemporaryDir folder;
    static const QString colour = [] {
        const QImage image = bench::cameraFrame(kWidth, kHeight).image();
        const QString path = folder.filePath(QStringLiteral("colour.bmp"));
        image.save(path, "BMP");
        image.convertToFormat(QImage::Format_Indexed8).save(folder.filePath(QStringLiteral("palette.bmp")), "BMP");
        return path;
    }();
    static const QString palette = folder.filePath(QStringLiteral("palette.bmp"));
    return paletted ? palette : colour;
}

void BM_OurReader(benchmark::State& state)
{
    const QString& path = bmpFile(state.range(0) != 0);
    bench::loadFileEachIteration(state, path, kMegapixels);
}

void BM_QtReader(benchmark::State& state)
{
    const QString& path = bmpFile(state.range(0) != 0);
    for (auto _ : state) {
        QImageReader reader(path, "bmp");
        reader.setAllocationLimit(1024);
        QImage image = reader.read();
        if (image.isNull())
            state.SkipWithError("load failed");
        image = image.convertToFormat(image.isGrayscale() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        benchmark::DoNotOptimize(image.constBits());
    }
    bench::perMegapixel(state, kMegapixels);
}

} // namespace

BENCHMARK(BM_OurReader)->ArgName("paletted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtReader)->ArgName("paletted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QGuiApplication>(argc, argv, [] { return !bmpFile(false).isEmpty(); });
}
