// Batches of 4000 x 3000 JPEG files, from the file names to the last holder painted,
// each beside bare DCT-scaled decodes of the same files to the holders' sizes on all
// cores, measured in the same run: a visit of twenty called back into the capture
// window, and eight files handed to the enlarged viewer. The memory benchmarks report
// the peak resident set a batch adds to its empty window.
#include "capture/frmCaptureOnly.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/picture/JpegCodec.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureFile.h"
#include "support/BenchMain.h"
#include "support/CaptureStation.h"
#include "support/PaintWatch.h"
#include "viewer/PicShowLayout.h"
#include "viewer/ShowPicturesCommand.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"
#include "widgets/Twips.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace ortivue;

namespace {

constexpr int kVisit = 20;

// A photograph-like 4000 x 3000 picture: smooth shading with fine texture, about 3 MB as
// a JPEG of quality 90.
QImage photoLike()
{
    QImage image(4000, 3000, QImage::Format_RGB888);
    quint32 noise = 12345;
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 29) - 4;
            row[3 * x] = uchar(std::clamp(int(128 + 90 * std::sin(x / 300.0)) + grain, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(int(110 + 80 * std::cos(y / 250.0)) + grain, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(int(100 + 60 * std::sin((x + y) / 500.0)) + grain, 0, 255));
        }
    }
    return image;
}

// Twenty files of the same picture under their own names.
struct VisitFiles {
    QTemporaryDir folder;
    QStringList paths;
    VisitFiles()
    {
        const QString first = folder.filePath(QStringLiteral("picture0.jpg"));
        savePictureJpeg(Picture(photoLike()), first, 13); // libjpeg quality 90
        paths << first;
        for (int k = 1; k < kVisit; ++k) {
            paths << folder.filePath(QStringLiteral("picture%1.jpg").arg(k));
            QFile::copy(first, paths.last());
        }
    }
    static const VisitFiles& shared()
    {
        static const VisitFiles files;
        return files;
    }
};

using Station = bench::CaptureStation;

QMap<int, QString> visitSlots(const QStringList& paths)
{
    QMap<int, QString> slotFiles;
    for (int k = 0; k < paths.size(); ++k)
        slotFiles.insert(k + 1, paths[k]);
    return slotFiles;
}

// From the file names until every slot has painted its picture; the first slot's wait
// until its picture arrived and until it was painted.
void loadVisit(Station& station, const QStringList& paths, double* firstArrivedMs, double* firstPaintedMs)
{
    QElapsedTimer clock;
    clock.start();
    const QMetaObject::Connection arrival =
        QObject::connect(station.window->findChild<PictureBatchLoad*>(), &PictureBatchLoad::loaded,
                         [&](int index, const LoadedPicture&) {
                             if (index == 0 && firstArrivedMs)
                                 *firstArrivedMs = clock.nsecsElapsed() / 1e6;
                         });
    QList<QWidget*> boxes;
    for (int slot = 1; slot <= paths.size(); ++slot)
        boxes << station.window->Capture_Lead(slot);
    bench::PaintWatch watch(boxes, [&](int index) { return station.window->Capture_Lead(index + 1)->holdsPicture(); });
    station.window->loadSlotPictures(visitSlots(paths));
    watch.waitForAll();
    QObject::disconnect(arrival);
    if (firstPaintedMs)
        *firstPaintedMs = watch.paintedMs(0);
}

// Empties the window between runs and lets the decodes for the large view it starts after
// a visit end, so they take no core from the next run's timings.
void clearVisit(Station& station)
{
    station.window->Form_Clear();
    station.window->findChild<PictureBatchLoad*>()->waitForBackground();
}

// Bare libjpeg-turbo: each file read and decoded to its holder's size, on all cores.
void scaledDecodes(const QStringList& paths, const QList<QSize>& sizes);

// Milliseconds `work` takes.
template <typename Work> double timed(Work&& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// The machine is shared and its speed drifts, so each iteration also times the baselines
// right before (untimed by the framework) and the counters give the ratios per iteration.
void BM_VisitIntoCaptureWindow(benchmark::State& state)
{
    const VisitFiles& files = VisitFiles::shared();
    Station station;
    const QList<QSize> sizes(kVisit, station.window->Capture_Lead(1)->size());
    double windowMs = 0, baselineMs = 0, firstMs = 0, firstArrivedMs = 0, oneDecodeMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        baselineMs += timed([&] { scaledDecodes(files.paths, sizes); });
        oneDecodeMs += timed([&] { scaledDecodes(files.paths.mid(0, 1), sizes.mid(0, 1)); });
        state.ResumeTiming();
        double first = 0, arrived = 0;
        windowMs += timed([&] { loadVisit(station, files.paths, &arrived, &first); });
        firstMs += first;
        firstArrivedMs += arrived;
        state.PauseTiming();
        clearVisit(station);
        state.ResumeTiming();
    }
    state.counters["first slot ms"] = firstMs / double(state.iterations());
    state.counters["first slot arrived ms"] = firstArrivedMs / double(state.iterations());
    state.counters["x scaled decodes"] = windowMs / baselineMs;
    state.counters["first slot x one decode"] = firstMs / oneDecodeMs;
}

void scaledDecodes(const QStringList& paths, const QList<QSize>& sizes)
{
    QThreadPool pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    for (int k = 0; k < paths.size(); ++k)
        pool.start([path = paths[k], size = sizes[k]] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            QImage image;
            decodeJpeg(bytes, image, jpegEighthsFor(QSize(4000, 3000), size), true);
            benchmark::DoNotOptimize(image.constBits());
        });
    pool.waitForDone();
}

void BM_VisitScaledDecodesBaseline(benchmark::State& state)
{
    const VisitFiles& files = VisitFiles::shared();
    Station station; // the same slot size, and the same machine state
    const QList<QSize> sizes(kVisit, station.window->Capture_Lead(1)->size());
    for (auto _ : state)
        scaledDecodes(files.paths, sizes);
    state.counters["file MB"] = double(QFile(files.paths[0]).size()) / (1024.0 * 1024.0);
}

// One file read and decoded to the slot size: what the first slot can wait at least.
void BM_OneScaledDecodeBaseline(benchmark::State& state)
{
    const VisitFiles& files = VisitFiles::shared();
    Station station;
    const QList<QSize> sizes{station.window->Capture_Lead(1)->size()};
    for (auto _ : state)
        scaledDecodes(files.paths.mid(0, 1), sizes);
}

// The viewer's boxes for eight 4:3 pictures.
QList<QSize> viewerBoxSizes(const frmPicShow& viewer)
{
    const PicShowLayout layout(QSizeF(pixelsToTwips(viewer.width()), pixelsToTwips(viewer.height())));
    QList<QSize> sizes;
    for (int k = 0; k < PicShowLayout::kMaxPictures; ++k)
        sizes << twipsRect(layout.boxRect(PicShowLayout::kMaxPictures, k, QSize(4000, 3000)).toRect()).size();
    return sizes;
}

void BM_ViewerScaledDecodesBaseline(benchmark::State& state)
{
    const QStringList paths = VisitFiles::shared().paths.mid(0, PicShowLayout::kMaxPictures);
    QTemporaryDir folder;
    ScriptedAsker asker;
    Workstation workstation(folder.path(), asker);
    const QList<QSize> sizes = viewerBoxSizes(frmPicShow(workstation));
    for (auto _ : state)
        scaledDecodes(paths, sizes);
}

// `--show-pictures` with eight files: from the file names until every box has painted.
struct ViewerRun {
    QStringList paths = VisitFiles::shared().paths.mid(0, PicShowLayout::kMaxPictures);
    QTemporaryDir folder;
    ScriptedAsker asker;
    Workstation workstation{folder.path(), asker};
    void operator()()
    {
        frmPicShow viewer(workstation);
        QList<QWidget*> boxes;
        for (int k = 0; k < paths.size(); ++k)
            boxes << viewer.Leadshow(k);
        bench::PaintWatch watch(boxes, [&](int index) { return viewer.Leadshow(index)->holdsPicture(); });
        handPicturesToViewer(viewer, workstation, paths, false);
        viewer.show();
        watch.waitForAll();
        viewer.Timer1()->stop();
        viewer.hide();
    }
};

void BM_ShowPicturesFromFiles(benchmark::State& state)
{
    ViewerRun run;
    const QList<QSize> sizes = viewerBoxSizes(frmPicShow(run.workstation));
    double viewerMs = 0, baselineMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        baselineMs += timed([&] { scaledDecodes(run.paths, sizes); });
        state.ResumeTiming();
        viewerMs += timed(run);
    }
    state.counters["x scaled decodes"] = viewerMs / baselineMs;
}

qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts a new peak of the resident set from what is resident now.
qint64 restartPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    return statusKilobytes("VmRSS:");
}

// Peak resident set of a visit of twenty beyond the empty window, after each picture has
// also been shown in the large view once.
void BM_VisitMemory(benchmark::State& state)
{
    const VisitFiles& files = VisitFiles::shared();
    Station station;
    const qint64 empty = restartPeak();
    for (auto _ : state) {
        loadVisit(station, files.paths, nullptr, nullptr);
        for (int slot = 1; slot <= kVisit; ++slot) {
            station.workstation.capture.Pic_In[slot] = kTrue; // as calling the visit back sets it
            // A click shows the slot's picture in the large view, as the user looks at each.
            PictureBox* box = station.window->Capture_Lead(slot);
            const QPointF at(5, 5);
            QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(box, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(box, &release);
            station.window->Capture_Lead(0)->repaint();
        }
        state.counters["large views built"] = station.window->Capture_Lead(0)->viewBuilds();
    }
    state.counters["peak MB beyond empty window"] = double(statusKilobytes("VmHWM:") - empty) / 1024.0;
}

// Peak resident set of the viewer with eight files beyond the viewer-less process.
void BM_ViewerMemory(benchmark::State& state)
{
    ViewerRun run;
    const qint64 empty = restartPeak();
    for (auto _ : state)
        run();
    state.counters["peak MB beyond empty process"] = double(statusKilobytes("VmHWM:") - empty) / 1024.0;
}

} // namespace

BENCHMARK(BM_VisitScaledDecodesBaseline)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OneScaledDecodeBaseline)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitIntoCaptureWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ViewerScaledDecodesBaseline)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowPicturesFromFiles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_VisitMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ViewerMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
