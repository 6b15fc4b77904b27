// The bookmark window on photo-like files (4000 x 3000, noise and texture, 4:2:0, quality
// 90, about 3 MB each), filed in a clinic's register with measurements, tooth tags, recipes
// and content records, as a clinic's are: a patient's pictures searched and their first page of
// ten loaded and painted, from the search until every bookmark has painted its picture, wall
// clock. The window looks each picture up in the register as in a clinic (the file checks,
// recipes, measurements and teeth). Each search goes to a new window that has read no
// picture; the files stay in the page cache (warm disk cache: the machine is shared, so its
// caches are not dropped). Two cases: previews already stored (warm previews) and none yet
// (cold previews). Right before each load, untimed by the framework, the yardsticks run on the
// same files and cores: the ten previews read and decoded alone, and the ten DCT-scaled
// decodes. And paging back to a page already read, which only shows what was decoded.
#include "support/BareJpegDecode.h"
#include "support/BenchMain.h"
#include "support/ClinicRegister.h"
#include "support/ExposedWindow.h"
#include "support/PaintWatch.h"
#include "support/PhotoLikeFiles.h"

#include "capture/BookmarkCopies.h"
#include "capture/frmBookMark.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/PicturePreview.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <benchmark/benchmark.h>

#include <memory>

using namespace ortivue;

namespace {

constexpr int kPage = 10;

const QString kChartNo = QStringLiteral("1001");
const QString kYmd = QStringLiteral("20260101");

// A clinic whose register and picture folder hold one patient's twenty photo-like files (two
// pages) of one visit, written and filed once.
struct Files {
    QTemporaryDir data;
    QStringList paths; // in the order the search gives them
    bool written = false;
    Files()
    {
        const QString registerLocation = data.filePath(QStringLiteral("register"));
        const QString pictureFolder = data.filePath(QStringLiteral("pictures"));
        ScriptedAsker asker;
        Workstation workstation(data.path(), asker);
        if (!bench::makeClinicRegister(workstation.db(), data.path(), registerLocation, pictureFolder))
            return;
        workstation.startUp();
        for (int k = 0; k < 2 * kPage; ++k)
            paths << QDir(pictureFolder).filePath(kChartNo + QStringLiteral(".2026010%1").arg(k, 2, 10, QLatin1Char('0')));
        written = bench::writePhotoLikeFiles(paths)
                  && bench::fileClinicPictures(workstation, registerLocation, kChartNo, kYmd, paths);
    }
};

Files& files()
{
    static Files made;
    return made;
}

// A workstation started afresh over the clinic, the patient's visit chosen and the bookmark
// window open: a window that has read no picture.
struct Window {
    ScriptedAsker asker;
    Workstation workstation{files().data.path(), asker};
    BookmarkCopies copies;
    std::unique_ptr<frmBookMark> window;
    Window()
    {
        workstation.startUp();
        workstation.program.Sel_ChtNo = kChartNo;
        workstation.program.Sel_Ymd = kYmd;
        window = std::make_unique<frmBookMark>(workstation, copies, frmBookMark::Links{});
        bench::showExposed(*window);
    }
};

enum PreviewCache { ColdPreviews, WarmPreviews };

// The search for the patient's pictures: the list starts afresh. range(0): ColdPreviews or
// WarmPreviews.
void BM_BookmarkPageOfTenLoadedAndPainted(benchmark::State& state)
{
    const bool warm = state.range(0) == WarmPreviews;
    const QStringList page = files().paths.mid(0, kPage);
    double pageMs = 0, firstMs = 0, previewMs = 0, scaledMs = 0;
    int made = 0;
    bool painted = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (warm)
            bench::makePreviews(page);
        else
            bench::removePreviews(page);
        auto station = std::make_unique<Window>(); // a window that has read no picture
        const QSize holder = station->window->BookMarkPic(0)->size() * station->window->devicePixelRatioF();
        if (warm)
            previewMs += bench::wallMs([&] { bench::decodePreviews(page); });
        scaledMs += bench::wallMs([&] { bench::decodeScaledTo(page, holder); });
        QList<QWidget*> holders;
        for (int k = 0; k < kPage; ++k)
            holders << station->window->BookMarkPic(k);
        state.ResumeTiming();

        pageMs += bench::wallMs([&] {
            bench::PaintWatch watch(holders,
                                    [&](int index) { return station->window->BookMarkPic(index)->holdsPicture(); });
            station->window->BookMark_Search();
            painted = watch.waitForAll() && painted;
            firstMs += watch.paintedMs(0);
        });

        state.PauseTiming();
        painted = painted && station->window->pictureCache().filesRead() == kPage; // the search found the page
        station->window->pictureCache().waitForPreviews(); // previews made after a cold load
        for (const QString& path : page)
            made += QFile::exists(previewPathOf(path));
        station.reset();
        state.ResumeTiming();
    }
    if (!painted)
        state.SkipWithError("a picture of the page was not loaded and painted");
    const double runs = double(state.iterations());
    state.counters["page ms"] = pageMs / runs;
    state.counters["first ms"] = firstMs / runs;
    state.counters["scaled decodes ms"] = scaledMs / runs;
    state.counters["x scaled decodes"] = pageMs / scaledMs;
    if (warm) {
        state.counters["preview decodes ms"] = previewMs / runs;
        state.counters["x preview decodes"] = pageMs / previewMs;
    }
    state.counters["previews after"] = made / runs;
}
BENCHMARK(BM_BookmarkPageOfTenLoadedAndPainted)
    ->ArgName("warm_previews")
    ->Arg(ColdPreviews)
    ->Arg(WarmPreviews)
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
    return bench::runBenchmarks<QApplication>(argc, argv, [] { return files().written; });
}
