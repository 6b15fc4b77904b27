// Drawing a measurement over a camera picture in the large view: each mouse move changes the
// measurement being drawn and paints the view again. Beside it, the same view painted with
// nothing being drawn: the difference is what measuring adds to a move. A display refreshes
// every 16.7 ms; a move's paint must stay well inside that to follow the mouse.
#include "measure/MeasureEditor.h"
#include "measure/MeasuredPictures.h"
#include "support/BenchMain.h"
#include "support/GeneratedPictures.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <memory>

using namespace ortivue;

namespace {

// The capture window's large view, about its size on a clinic's screen.
const QSize kLargeView(1200, 900);

std::unique_ptr<PictureBox> largeView(const Picture& picture)
{
    auto box = std::make_unique<PictureBox>();
    box->resize(kLargeView);
    box->setFitMode(FitMode::KeepAspect);
    box->setPicture(picture);
    return box;
}

void BM_LargeViewPlainRepaint(benchmark::State& state)
{
    const Picture picture = bench::cameraFrame(4000, 3000);
    QImage target(kLargeView, QImage::Format_RGB32);
    auto box = largeView(picture);
    box->render(&target);
    const int builds = box->viewBuilds();
    for (auto _ : state) {
        box->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    if (box->viewBuilds() != builds)
        state.SkipWithError("the scaled view was rebuilt");
}
BENCHMARK(BM_LargeViewPlainRepaint)->Unit(benchmark::kMicrosecond);

// Two measurements already on the picture and a polyline being drawn: every move takes the
// mouse's new point (fresh each time), makes the marks again and paints the view.
void BM_LargeViewMoveWhileMeasuring(benchmark::State& state)
{
    const Picture picture = bench::cameraFrame(4000, 3000);
    QImage target(kLargeView, QImage::Format_RGB32);
    auto box = largeView(picture);
    PictureMeasures measures;
    measures.spacing = {0.02, 0.02, PixelSpacing::Source::Device};
    measures.measurements = {{Measurement::Kind::Line, {{300, 400}, {3200, 600}}},
                             {Measurement::Kind::Angle, {{1000, 2500}, {2000, 2000}, {3000, 2600}}}};
    MeasureEditor editor(measures);
    editor.setTool(MeasureEditor::Tool::Polyline);
    editor.press({500, 500}, 10);
    editor.release({500, 500});
    editor.press({1500, 900}, 10);
    editor.release({1500, 900});
    const MeasuredPicture owner{QStringLiteral("20250101^1^1"), QStringLiteral("1")};
    box->render(&target);
    const int builds = box->viewBuilds();
    int step = 0;
    for (auto _ : state) {
        const QPointF mouse(1500 + (step % 2000), 900 + (step % 1500));
        ++step;
        editor.move(mouse);
        box->setOverlay(MeasuredPictures::overlayOf(owner, editor.measures(), -1, &*editor.draft()));
        box->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    if (box->viewBuilds() != builds)
        state.SkipWithError("the scaled view was rebuilt");
}
BENCHMARK(BM_LargeViewMoveWhileMeasuring)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
