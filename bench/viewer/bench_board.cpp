// The comparison board: a chart number's twenty 4000 x 3000 files loaded by double-click
// until every slot is painted, beside twenty bare libjpeg-turbo decodes scaled by DCT to
// the slot size on the same cores; and a drag and a selecting click, from release to the
// repainted slots.
#include "support/BareJpegDecode.h"
#include "support/BenchMain.h"
#include "support/ExposedWindow.h"
#include "support/GeneratedPictures.h"

#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PictureFile.h"
#include "viewer/frmOrtivue.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentMap>
#include <benchmark/benchmark.h>

#include <memory>

using namespace ortivue;

namespace {

constexpr int kFiles = 20;

// Twenty camera-sized files of one chart number, written once; nothing keeps decoded
// pixels between loads, so every iteration decodes them afresh.
struct Files {
    QTemporaryDir folder;
    QStringList paths;
    Files()
    {
        for (int k = 0; k < kFiles; ++k) {
            const Picture picture = bench::cameraFrame(4000, 3000, k);
            const QString path =
                QDir(folder.path()).filePath(QStringLiteral("1001.2026010%1").arg(k, 2, 10, QLatin1Char('0')));
            savePictureJpeg(picture, path, 20);
            paths << path;
        }
    }
};

Files& files()
{
    static Files made;
    return made;
}

struct Board {
    QTemporaryDir data;
    ScriptedAsker asker;
    Workstation workstation{data.path(), asker};
    std::unique_ptr<frmOrtivue> board;
    Board()
    {
        workstation.globals.Title_Path = QFileInfo(files().paths.first()).absolutePath();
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

void BM_BoardLoadChartOfTwenty(benchmark::State& state)
{
    Board bench;
    bool allPainted = true;
    for (auto _ : state) {
        state.PauseTiming();
        bench.board->emptyBoard();
        bench.board->openSearchPanel(true);
        bench.board->setActiveRow(0);
        QCoreApplication::processEvents();
        const int before = bench.board->Capture_Lead(kFiles)->viewBuilds();
        state.ResumeTiming();

        bench.board->loadChartRun();
        bench.board->repaint();

        state.PauseTiming();
        allPainted = allPainted && bench.board->Capture_Lead(kFiles)->viewBuilds() > before &&
                     bench.board->rules().filledSlots().size() == kFiles;
        state.ResumeTiming();
    }
    if (!allPainted)
        state.SkipWithError("a slot was not filled and painted");
}
BENCHMARK(BM_BoardLoadChartOfTwenty)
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
    return ortivue::bench::runBenchmarks<QApplication>(argc, argv);
}
