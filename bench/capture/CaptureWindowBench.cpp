// Hot paths of the capture window, each beside a baseline measured in the same run:
// snapping a frame without the window, copying a picture of the same size.
#include "capture/frmCaptureOnly.h"
#include "platform/picture/PictureBatchLoad.h"
#include "platform/picture/PictureDrawing.h"
#include "platform/picture/PictureFile.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "platform/video/VideoControl.h"
#include "support/BenchMain.h"
#include "support/CaptureStation.h"
#include "support/GeneratedPictures.h"
#include "support/PaintWatch.h"
#include "support/PhotoLikeFiles.h"
#include "support/TestCameraSetup.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace ortivue;

namespace {

// The camera format every benchmark here runs the window on.
const QString kCameraFormat = QStringLiteral("RGB24 1280x720");

void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void BM_SnapFrameBaseline(benchmark::State& state)
{
    StandardDeviceRegistry devices(StandardDeviceRegistry::V4l2::Exclude);
    VideoControl control(devices);
    bench::startTestCamera(control, kCameraFormat);
    for (auto _ : state)
        benchmark::DoNotOptimize(control.snapImage());
}

// The capture button until the frame is painted in its thumbnail. Every press carries a
// frame the window has not taken before (the camera gives one every 32 ms), so the
// thumbnail's view is built each time, not reused.
void BM_CaptureIntoThumbnail(benchmark::State& state)
{
    bench::CaptureStation station(kCameraFormat);
    VideoControl& camera = station.window->ICImagingControl1();
    quint64 lastFrame = 0;
    camera.snapNextImage(0, 2000, &lastFrame);
    const int builtBefore = station.window->Capture_Lead(1)->viewBuilds();
    for (auto _ : state) {
        state.PauseTiming();
        camera.snapNextImage(lastFrame, 2000, &lastFrame); // a new frame has arrived
        state.ResumeTiming();
        station.window->CaptureCom_Click(frmCaptureOnly::CaptureButton);
        station.window->Capture_Lead(1)->repaint();
        state.PauseTiming();
        station.window->Form_Clear2();
        state.ResumeTiming();
    }
    state.counters["views built per press"] =
        double(station.window->Capture_Lead(1)->viewBuilds() - builtBefore) / double(state.iterations());
}

void BM_BurstOfEight(benchmark::State& state)
{
    bench::CaptureStation station(kCameraFormat);
    station.window->Option2()->setChecked(true);
    for (auto _ : state) {
        station.window->CaptureCom_Click(frmCaptureOnly::CaptureButton);
        for (int slot = 1; slot <= 8; ++slot)
            station.window->Capture_Lead(slot)->repaint();
        state.PauseTiming();
        station.window->Form_Clear2();
        state.ResumeTiming();
    }
}

void BM_CopyBaseline4000x3000(benchmark::State& state)
{
    const Picture source = bench::filledPicture(4000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(source.image().copy());
}

// Twenty photo-like 4000 x 3000 files (noise and texture, 4:2:0, quality 90, about 3 MB)
// with their stored previews made, as a visit called back after filing finds them.
QStringList photoFiles(const QTemporaryDir& folder)
{
    QStringList paths;
    for (int k = 0; k < 20; ++k)
        paths << folder.filePath(QStringLiteral("photo%1.jpg").arg(k));
    if (!bench::writePhotoLikeFiles(paths))
        return {};
    bench::makePreviews(paths);
    return paths;
}

// Whether `box` holds pixels that show its picture sharply now, as it paints it: not a
// preview or a smaller view standing in while the sharp one is decoded.
bool showsSharply(const PictureBox& box)
{
    const Picture& picture = box.picture();
    const ViewMapping mapping = box.viewMapping();
    const QRect part = mapping.source.toAlignedRect().intersected(QRect(QPoint(), picture.size()));
    if (!picture.holdsPicture() || part.isEmpty())
        return false;
    const QRectF target = mapping.pictureToBox(QRectF(part));
    const qreal ratio = box.devicePixelRatioF();
    const QSize needed(int(std::ceil(picture.width() * std::round(target.width() * ratio) / part.width())),
                       int(std::ceil(picture.height() * std::round(target.height() * ratio) / part.height())));
    bool sharp = false;
    picture.readyViewImage(needed, sharp);
    return sharp;
}

// From the press on the slot until the large view has painted the slot's picture sharply,
// wall clock: whatever the window does meanwhile (a decode still running in the background,
// a preview shown first) is part of what the user waits for. The release goes untimed.
bool clickUntilLargeViewSharp(benchmark::State& state, bench::CaptureStation& station, int slotNumber)
{
    PictureBox* slot = station.window->Capture_Lead(slotNumber);
    PictureBox* large = station.window->Capture_Lead(0);
    bench::PaintWatch watch(
        {large}, [&](int) { return large->picture().samePictureAs(slot->picture()) && showsSharply(*large); });
    mouse(slot, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    // A large view still not sharp after seconds is a fault, not a slow click.
    const bool painted = watch.waitForAll(5000);
    state.PauseTiming();
    mouse(slot, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    state.ResumeTiming();
    return painted;
}

// A click on a slot holding a 4000 x 3000 picture until the large view has painted it.
// Each click is on a picture never shown large before, so its view-sized decode is made.
void BM_SlotClickToLargeView(benchmark::State& state)
{
    bench::CaptureStation station(kCameraFormat);
    const QStringList files = photoFiles(station.folder);
    if (files.isEmpty()) {
        state.SkipWithError("the photo-like files could not be written");
        return;
    }
    PictureBox* large = station.window->Capture_Lead(0);
    const QSize slotSize = station.window->Capture_Lead(2)->size();
    station.workstation.capture.Pic_In[2] = kTrue;
    bool painted = true;
    for (auto _ : state) {
        state.PauseTiming();
        Picture fresh;
        loadPictureForView(files.first(), fresh, slotSize);
        station.window->setSlotPicture(2, fresh);
        station.window->Capture_Lead(2)->repaint();
        state.ResumeTiming();
        painted = clickUntilLargeViewSharp(state, station, 2) && painted;
    }
    if (!painted)
        state.SkipWithError("the large view did not paint the picture sharply");
    state.counters["views built"] = large->viewBuilds();
}

// The same click right after a visit of twenty files was called back: from the moment the
// slots have their pictures the user may click, and the click's wait for whatever the
// window still does in the background is timed too.
// Each click is on a picture not shown large before; the visit is called back again after
// twenty clicks, once the background work of the last one has ended (untimed).
void BM_SlotClickAfterVisitLoaded(benchmark::State& state)
{
    bench::CaptureStation station(kCameraFormat);
    const QStringList files = photoFiles(station.folder);
    if (files.isEmpty()) {
        state.SkipWithError("the photo-like files could not be written");
        return;
    }
    QMap<int, QString> visit;
    for (int slot = 1; slot <= 20; ++slot)
        visit.insert(slot, files[slot - 1]);
    PictureBox* large = station.window->Capture_Lead(0);
    auto* loads = station.window->findChild<PictureBatchLoad*>();
    int click = 0;
    bool painted = true;
    for (auto _ : state) {
        const int slotNumber = 1 + click++ % 20;
        if (slotNumber == 1) {
            state.PauseTiming();
            loads->waitForBackground();
            QThreadPool::globalInstance()->waitForDone();
            station.window->Form_Clear();
            station.window->loadSlotPictures(visit);
            loads->finishNow();
            for (int slot = 1; slot <= 20; ++slot)
                station.workstation.capture.Pic_In[slot] = kTrue;
            state.ResumeTiming();
        }
        painted = clickUntilLargeViewSharp(state, station, slotNumber) && painted;
    }
    if (!painted)
        state.SkipWithError("the large view did not paint the picture sharply");
    state.counters["views built"] = large->viewBuilds();
}

// One segment drawn straight into a 1920 x 1080 picture, without a window.
void BM_SegmentBaseline(benchmark::State& state)
{
    Picture picture = bench::filledPicture(1920, 1080);
    PictureDrawing pen;
    pen.penWidth = 6;
    int step = 0;
    for (auto _ : state) {
        const qreal x = 60 + (step % 200) * 9;
        pen.drawInto(picture, DrawingShape::line(QPointF(x, 60), QPointF(x + 9, 90)));
        ++step;
    }
}

// One move of a freehand stroke on a 1920 x 1080 picture, painted.
void BM_FreehandMove(benchmark::State& state)
{
    bench::CaptureStation station(kCameraFormat);
    station.window->setSlotPicture(1, bench::filledPicture(1920, 1080));
    station.workstation.capture.Pic_In[1] = kTrue;
    PictureBox* large = station.window->Capture_Lead(0);
    mouse(station.window->Capture_Lead(1), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    station.window->MenuModeSel_Click(frmCaptureOnly::EditMode);
    station.window->MenuPointSel_Click(1);
    int move = 0;
    for (auto _ : state) {
        if (move % 200 == 0) {
            state.PauseTiming();
            mouse(large, QEvent::MouseButtonRelease, QPoint(20, 20), Qt::LeftButton, Qt::NoButton);
            station.window->undoStack().clear();
            mouse(large, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
            state.ResumeTiming();
        }
        const int step = move % 200;
        mouse(large, QEvent::MouseMove, QPoint(20 + step * 3, 20 + (step % 40) * 10), Qt::NoButton, Qt::LeftButton);
        large->repaint();
        ++move;
    }
}

} // namespace

BENCHMARK(BM_SnapFrameBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureIntoThumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstOfEight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBaseline4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlotClickToLargeView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SlotClickAfterVisitLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_SegmentBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreehandMove)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
