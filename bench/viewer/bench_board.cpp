// The comparison board on photo-like files (4000 x 3000, noise and texture, 4:2:0, quality
// 90, about 3 MB each), filed in a clinic's register with measurements, tooth tags and
// recipes on some of them and their content recorded: a chart number's twenty loaded by double-click, from the click until
// every slot has painted its picture, wall clock. Each load opens a new window that has read
// no picture; the files themselves stay in the page cache (warm disk cache: the machine is
// shared, so its caches are not dropped). Two cases: previews already stored (warm previews)
// and none yet (cold previews: every file decoded by DCT scaling, previews made afterwards).
// Right before each load, untimed by the framework, the yardsticks run on the same files and
// cores: the twenty previews read and decoded alone, and the twenty DCT-scaled decodes.
// Then a drag and a selecting click, from release to the repainted slots.
#include "support/BareJpegDecode.h"
#include "support/BenchMain.h"
#include "support/ClinicRegister.h"
#include "support/ExposedWindow.h"
#include "support/PaintWatch.h"
#include "support/PhotoLikeFiles.h"

#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/PicturePreview.h"
#include "platform/picture/PreviewMaker.h"
#include "viewer/frmOrtivue.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <benchmark/benchmark.h>

#include <memory>

using namespace ortivue;

namespace {

constexpr int kFiles = 20;
const QString kChartNo = QStringLiteral("1001");
const QString kYmd = QStringLiteral("20260101");

// A clinic whose register and picture folder hold one chart number's twenty photo-like
// files, written once. Every file is a filed picture; some carry measurements, some tooth
// tags, some a recipe, as a clinic's do: the board looks all of them up in the register.
struct Files {
    QTemporaryDir data;
    QString pictureFolder;
    QStringList paths;
    bool written = false;
    Files()
    {
        const QString registerLocation = data.filePath(QStringLiteral("register"));
        pictureFolder = data.filePath(QStringLiteral("pictures"));
        ScriptedAsker asker;
        Workstation workstation(data.path(), asker);
        if (!bench::makeClinicRegister(workstation.db(), data.path(), registerLocation, pictureFolder))
            return;
        workstation.startUp();
        for (int k = 0; k < kFiles; ++k)
            paths << QDir(pictureFolder).filePath(kChartNo + QStringLiteral(".2026010%1").arg(k, 2, 10, QLatin1Char('0')));
        if (!bench::writePhotoLikeFiles(paths)
            || !bench::fileClinicPictures(workstation, registerLocation, kChartNo, kYmd, paths))
            return;
        written = true;
    }
};

Files& files()
{
    static Files made;
    return made;
}

// A workstation started afresh over the clinic, its board open: a window that has read no picture.
struct Board {
    ScriptedAsker asker;
    Workstation workstation{files().data.path(), asker};
    std::unique_ptr<frmOrtivue> board;
    Board()
    {
        workstation.startUp();
        workstation.globals.Title_Path = files().pictureFolder;
        board = std::make_unique<frmOrtivue>(workstation, frmOrtivue::Links{});
        bench::showExposed(*board);
    }
    int painted() const
    {
        int count = 0;
        for (int slot = 1; slot <= kFiles; ++slot)
            count += board->Capture_Lead(slot)->viewBuilds() > 0;
        return count;
    }
};

enum PreviewCache { ColdPreviews, WarmPreviews };

// range(0): ColdPreviews or WarmPreviews.
void BM_BoardLoadChartOfTwenty(benchmark::State& state)
{
    const bool warm = state.range(0) == WarmPreviews;
    const QStringList& paths = files().paths;
    double boardMs = 0, firstMs = 0, previewMs = 0, scaledMs = 0;
    int made = 0;
    bool allPainted = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (warm)
            bench::makePreviews(paths);
        else
            bench::removePreviews(paths);
        auto station = std::make_unique<Board>(); // a window that has read no picture
        station->board->openSearchPanel(true);
        station->board->setActiveRow(0);
        QCoreApplication::processEvents();
        const QSize slot = station->board->Capture_Lead(1)->size() * station->board->devicePixelRatioF();
        if (warm)
            previewMs += bench::wallMs([&] { bench::decodePreviews(paths); });
        scaledMs += bench::wallMs([&] { bench::decodeScaledTo(paths, slot); });
        QList<QWidget*> boxes;
        for (int k = 1; k <= kFiles; ++k)
            boxes << station->board->Capture_Lead(k);
        state.ResumeTiming();

        const double ms = bench::wallMs([&] {
            bench::PaintWatch watch(boxes,
                                    [&](int index) { return station->board->Capture_Lead(index + 1)->holdsPicture(); });
            station->board->loadChartRun();
            allPainted = watch.waitForAll() && allPainted;
            firstMs += watch.paintedMs(0);
        });
        boardMs += ms;

        state.PauseTiming();
        allPainted = allPainted && station->board->rules().filledSlots().size() == kFiles;
        station->board->rules().previews().waitForDone(); // previews made after a cold load
        for (const QString& path : paths)
            made += QFile::exists(previewPathOf(path));
        station.reset();
        state.ResumeTiming();
    }
    if (!allPainted)
        state.SkipWithError("a slot was not filled and painted");
    const double runs = double(state.iterations());
    state.counters["board ms"] = boardMs / runs;
    state.counters["first slot ms"] = firstMs / runs;
    state.counters["scaled decodes ms"] = scaledMs / runs;
    state.counters["x scaled decodes"] = boardMs / scaledMs;
    if (warm) {
        state.counters["preview decodes ms"] = previewMs / runs;
        state.counters["x preview decodes"] = boardMs / previewMs;
    }
    state.counters["previews after"] = made / runs;
}
BENCHMARK(BM_BoardLoadChartOfTwenty)
    ->ArgName("warm_previews")
    ->Arg(ColdPreviews)
    ->Arg(WarmPreviews)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// What the load can come down to: the decodes alone, scaled by 1/8 in the DCT (500 x 375,
// the smallest scale not below a slot), in parallel on all cores.
void BM_BareScaledDecodesOfTwenty(benchmark::State& state)
{
    const QStringList paths = files().paths;
    for (auto _ : state) {
        const QList<int> widths = QtConcurrent::blockingMapped<QList<int>>(
            paths, [](const QString& path) { return bench::decodeScaledBare(path); });
        benchmark::DoNotOptimize(widths);
        if (widths.value(kFiles - 1) != 500)
            state.SkipWithError("a decode failed");
    }
}
BENCHMARK(BM_BareScaledDecodesOfTwenty)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// From the mouse release to the repainted slots.
void BM_BoardDragToAnotherSlot(benchmark::State& state)
{
    Board bench;
    bench.board->openSearchPanel(true);
    bench.board->setActiveRow(0);
    bench.board->loadChartRun();
    bench.board->repaint();
    int from = 1;
    int to = 2;
    bench.board->rules().emptySlot(to);
    for (auto _ : state) {
        state.PauseTiming();
        PictureBox* source = bench.board->Capture_Lead(from);
        PictureBox* target = bench.board->Capture_Lead(to);
        const QPoint over = source->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        QTest::mousePress(source, Qt::LeftButton, {}, source->rect().center());
        QTest::mouseMove(source, over);
        state.ResumeTiming();

        QTest::mouseRelease(source, Qt::LeftButton, {}, over);
        source->repaint();
        target->repaint();

        state.PauseTiming();
        if (!target->holdsPicture() || source->holdsPicture())
            state.SkipWithError("the picture did not move");
        std::swap(from, to);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BoardDragToAnotherSlot)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_BoardClickSelects(benchmark::State& state)
{
    Board bench;
    bench.board->openSearchPanel(true);
    bench.board->setActiveRow(0);
    bench.board->loadChartRun();
    bench.board->repaint();
    PictureBox* slot = bench.board->Capture_Lead(7);
    for (auto _ : state) {
        state.PauseTiming();
        QTest::mousePress(slot, Qt::LeftButton, {}, slot->rect().center());
        state.ResumeTiming();

        QTest::mouseRelease(slot, Qt::LeftButton, {}, slot->rect().center());
        slot->repaint();
    }
}
BENCHMARK(BM_BoardClickSelects)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return ortivue::bench::runBenchmarks<QApplication>(argc, argv, [] { return files().written; });
}
