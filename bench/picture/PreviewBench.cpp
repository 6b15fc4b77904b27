// Lists shown from stored previews, on photo-like files (4000 x 3000, noise and texture,
// 4:2:0, quality 90, about 3 MB each, twenty different pictures). Every iteration opens a
// new window, so no picture has been read by the process's window before; the files stay in
// the page cache (warm disk cache: the machine is shared, so its caches are not dropped).
// Each iteration also times, untimed by the framework and right before, the yardsticks on
// the same files: reading and decoding the twenty previews alone on all cores, and the
// DCT-scaled decodes of the twenty files that were the floor before previews. Counters give
// the ratios per run, wall clock throughout.
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/JpegCodec.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PicturePreview.h"
#include "support/BenchMain.h"
#include "support/CaptureStation.h"
#include "support/ExposedWindow.h"
#include "support/PaintWatch.h"
#include "support/PhotoLikeFiles.h"
#include "viewer/frmOrtivue.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace ortivue;

namespace {

constexpr int kFiles = 20;

// Twenty files of one chart number, as the board finds them in its folder.
struct PhotoFiles {
    QTemporaryDir folder;
    QStringList paths;
    PhotoFiles()
    {
        for (int k = 0; k < kFiles; ++k)
            paths << QDir(folder.path()).filePath(QStringLiteral("1001.2026010%1").arg(k, 2, 10, QLatin1Char('0')));
        bench::writePhotoLikeFiles(paths);
    }
    static PhotoFiles& shared()
    {
        static PhotoFiles files;
        return files;
    }
    void removePreviews() const { QDir(previewFolderOf(paths.first())).removeRecursively(); }
    void makePreviews() const { bench::makePreviews(paths); }
};

int previewsPresent(const QStringList& paths)
{
    int present = 0;
    for (const QString& path : paths)
        present += !readPreview(path, stampOfFile(path), QSize(4000, 3000)).isNull();
    return present;
}

// From the call of the visit until every slot has painted its picture; the first slot's
// paint is noted.
double loadVisit(bench::CaptureStation& station, const QStringList& paths, double& firstMs)
{
    QMap<int, QString> visit;
    QList<QWidget*> boxes;
    for (int k = 0; k < paths.size(); ++k) {
        visit.insert(k + 1, paths[k]);
        boxes << station.window->Capture_Lead(k + 1);
    }
    QElapsedTimer clock;
    clock.start();
    bench::PaintWatch watch(boxes, [&](int index) { return station.window->Capture_Lead(index + 1)->holdsPicture(); });
    station.window->loadSlotPictures(visit);
    watch.waitForAll();
    const double ms = clock.nsecsElapsed() / 1e6;
    firstMs = watch.paintedMs(0);
    return ms;
}

void visitIntoCaptureWindow(benchmark::State& state, bool withPreviews)
{
    PhotoFiles& files = PhotoFiles::shared();
    double windowMs = 0, firstMs = 0, previewMs = 0, scaledMs = 0, made = 0;
    QSize slot;
    for (auto _ : state) {
        state.PauseTiming();
        if (withPreviews)
            files.makePreviews();
        else
            files.removePreviews();
        auto station = std::make_unique<bench::CaptureStation>(); // a window that has read nothing
        slot = station->window->Capture_Lead(1)->size() * station->window->devicePixelRatioF();
        if (withPreviews)
            previewMs += bench::wallMs([&] { bench::decodePreviews(files.paths); });
        scaledMs += bench::wallMs([&] { bench::decodeScaledTo(files.paths, slot); });
        state.ResumeTiming();

        double first = 0;
        windowMs += loadVisit(*station, files.paths, first);
        firstMs += first;

        state.PauseTiming();
        station->window->findChild<PictureBatchLoad*>()->waitForBackground();
        made += previewsPresent(files.paths);
        station.reset();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["visit ms"] = windowMs / runs;
    state.counters["first slot ms"] = firstMs / runs;
    state.counters["x scaled decodes"] = windowMs / scaledMs;
    if (withPreviews)
        state.counters["x preview decodes"] = windowMs / previewMs;
    state.counters["previews after"] = made / runs;
    state.counters["slot px"] = slot.width();
}

void BM_VisitOfTwentyFromPreviews(benchmark::State& state)
{
    visitIntoCaptureWindow(state, true);
}

// Pictures filed before previews or by other programs: the DCT-scaled path, its previews
// made afterwards in the background.
void BM_VisitOfTwentyWithoutPreviews(benchmark::State& state)
{
    visitIntoCaptureWindow(state, false);
}

// The board's twenty by double-click on the chart number's first file, until it has painted.
void BM_BoardOfTwentyFromPreviews(benchmark::State& state)
{
    PhotoFiles& files = PhotoFiles::shared();
    files.makePreviews();
    double boardMs = 0, previewMs = 0, scaledMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir data;
        ScriptedAsker asker;
        Workstation workstation(data.path(), asker);
        workstation.globals.Title_Path = QFileInfo(files.paths.first()).absolutePath();
        frmOrtivue board(workstation, frmOrtivue::Links{});
        bench::showExposed(board);
        board.openSearchPanel(true);
        board.setActiveRow(0);
        QCoreApplication::processEvents();
        const QSize slot = board.Capture_Lead(1)->size() * board.devicePixelRatioF();
        previewMs += bench::wallMs([&] { bench::decodePreviews(files.paths); });
        scaledMs += bench::wallMs([&] { bench::decodeScaledTo(files.paths, slot); });
        state.ResumeTiming();

        boardMs += bench::wallMs([&] {
            board.loadChartRun();
            board.repaint();
        });

        state.PauseTiming();
        if (board.rules().filledSlots().size() != kFiles)
            state.SkipWithError("a slot was not filled");
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["board ms"] = boardMs / runs;
    state.counters["x preview decodes"] = boardMs / previewMs;
    state.counters["x scaled decodes"] = boardMs / scaledMs;
}

// The list load alone, without a window: what the slots wait for before they paint.
void BM_ListLoadOfTwentyFromPreviews(benchmark::State& state)
{
    PhotoFiles& files = PhotoFiles::shared();
    files.makePreviews();
    double loadMs = 0, previewMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        previewMs += bench::wallMs([&] { bench::decodePreviews(files.paths); });
        state.ResumeTiming();
        loadMs += bench::wallMs([&] {
            const QList<LoadedPicture> loaded = PictureBatchLoad::loadAll(files.paths, kDefaultPictureMemoryLimit,
                                                                          [](int, QSize) { return QSize(153, 115); });
            benchmark::DoNotOptimize(loaded.size());
        });
    }
    state.counters["x preview decodes"] = loadMs / previewMs;
}

void BM_PreviewDecodesOfTwentyBaseline(benchmark::State& state)
{
    PhotoFiles& files = PhotoFiles::shared();
    files.makePreviews();
    for (auto _ : state)
        bench::decodePreviews(files.paths);
    state.counters["file MB"] = double(QFile(files.paths.first()).size()) / (1024.0 * 1024.0);
    state.counters["preview KB"] = double(QFile(previewPathOf(files.paths.first())).size()) / 1024.0;
}

} // namespace

BENCHMARK(BM_PreviewDecodesOfTwentyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ListLoadOfTwentyFromPreviews)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_VisitOfTwentyFromPreviews)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitOfTwentyWithoutPreviews)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BoardOfTwentyFromPreviews)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
