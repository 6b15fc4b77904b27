// The enlarged viewer laying out eight full camera frames: from the hand-over to the
// last box painted on screen.
#include "platform/ask/ScriptedAsker.h"
#include "support/BenchMain.h"
#include "support/ExposedWindow.h"
#include "support/GeneratedPictures.h"
#include "viewer/frmPicShow.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace ortivue;

namespace {

QList<Picture> cameraFrames(int count)
{
    QList<Picture> frames;
    for (int k = 0; k < count; ++k)
        frames << bench::cameraFrame(4000, 3000, k);
    return frames;
}

void layOut(benchmark::State& state, int count)
{
    QTemporaryDir folder;
    ScriptedAsker asker;
    Workstation workstation(folder.path(), asker);
    const QList<Picture> frames = cameraFrames(count);
    bool allPainted = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto viewer = std::make_unique<frmPicShow>(workstation);
        // The window is on screen first, so that every box placed is painted at once.
        bench::showExposed(*viewer);
        workstation.globals.PicShow_Count = 0;
        for (const Picture& frame : frames) {
            ++workstation.globals.PicShow_Count;
            viewer->TempLead().insertCopy(workstation.globals.PicShow_Count - 1, frame);
        }
        state.ResumeTiming();

        viewer->Iq_Pic_In();
        viewer->Show_Setting();
        viewer->repaint(); // whatever the layout's event runs left unpainted

        state.PauseTiming();
        allPainted = allPainted && viewer->Leadshow(count - 1)->viewBuilds() > 0;
        viewer.reset();
        state.ResumeTiming();
    }
    if (!allPainted)
        state.SkipWithError("the last box was not painted");
}

void BM_ViewerLayoutOfEight(benchmark::State& state)
{
    layOut(state, 8);
}
BENCHMARK(BM_ViewerLayoutOfEight)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One picture for comparison: the cost per picture should not grow with the count.
void BM_ViewerLayoutOfOne(benchmark::State& state)
{
    layOut(state, 1);
}
BENCHMARK(BM_ViewerLayoutOfOne)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
