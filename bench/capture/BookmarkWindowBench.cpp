// The bookmark window: a page of ten 4000 x 3000 files loaded and painted, beside ten bare
// libjpeg-turbo decodes scaled by DCT on the same cores; and paging back to a page already
// read, which only shows what was decoded.
#include "support/BareJpegDecode.h"
#include "support/BenchMain.h"
#include "support/ExposedWindow.h"
#include "support/GeneratedPictures.h"

#include "capture/BookmarkCopies.h"
#include "capture/frmBookMark.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PictureFile.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <benchmark/benchmark.h>

#include <memory>

using namespace ortivue;

namespace {

constexpr int kPage = 10;

// Twenty camera-sized files, two pages, written once.
struct Files {
    QTemporaryDir folder;
    QStringList paths;
    Files()
    {
        for (int k = 0; k < 2 * kPage; ++k) {
            const QString path = QDir(folder.path()).filePath(QStringLiteral("bookmark%1.jpg").arg(k));
            savePictureJpeg(bench::cameraFrame(4000, 3000, k), path, 20);
            paths << path;
        }
    }
};

Files& files()
{
    static Files made;
    return made;
}

struct Window {
    QTemporaryDir data;
    ScriptedAsker asker;
    Workstation workstation{data.path(), asker};
    BookmarkCopies copies;
    std::unique_ptr<frmBookMark> window;
    Window()
    {
        window = std::make_unique<frmBookMark>(workstation, copies, frmBookMark::Links{});
        bench::showExposed(*window);
    }
    int lastPaints() const { return window->BookMarkPic(kPage - 1)->viewBuilds(); }
};

// The folder dialog's hand-over: the list starts afresh, so every file is decoded again.
void BM_BookmarkPageOfTenLoadedAndPainted(benchmark::State& state)
{
    Window bench;
    const QStringList page = files().paths.mid(0, kPage);
    bool painted = true;
    for (auto _ : state) {
        state.PauseTiming();
        const int before = bench.lastPaints();
        state.ResumeTiming();

        bench.window->replaceWithFiles(page);
        bench.window->repaint();

        state.PauseTiming();
        painted = painted && bench.lastPaints() > before && bench.window->BookMarkPic(kPage - 1)->holdsPicture();
        state.ResumeTiming();
    }
    if (!painted)
        state.SkipWithError("a picture was not loaded and painted");
}
BENCHMARK(BM_BookmarkPageOfTenLoadedAndPainted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_BareScaledDecodesOfTen(benchmark::State& state)
{
    const QStringList page = files().paths.mid(0, kPage);
    for (auto _ : state) {
        const QList<int> widths = QtConcurrent::blockingMapped<QList<int>>(
            page, [](const QString& path) { return bench::decodeScaledBare(path); });
        benchmark::DoNotOptimize(widths);
        if (widths.value(kPage - 1) != 500)
            state.SkipWithError("a decode failed");
    }
}
BENCHMARK(BM_BareScaledDecodesOfTen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// "다음" then "이전" over two pages read before: no file is decoded again.
void BM_BookmarkPagingBackAndForth(benchmark::State& state)
{
    Window bench;
    bench.window->replaceWithFiles(files().paths);
    bench.window->BookmarkCom_Click(frmBookMark::Next);
    bench.window->BookmarkCom_Click(frmBookMark::Previous);
    const int read = bench.window->pictureCache().filesRead();
    for (auto _ : state) {
        bench.window->BookmarkCom_Click(frmBookMark::Next);
        bench.window->repaint();
        bench.window->BookmarkCom_Click(frmBookMark::Previous);
        bench.window->repaint();
    }
    if (bench.window->pictureCache().filesRead() != read)
        state.SkipWithError("a file was decoded twice");
}
BENCHMARK(BM_BookmarkPagingBackAndForth)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv, [] { return files().paths.size() == 2 * kPage; });
}
