// The tooth chart from the click that opens it until its drawn dentition has painted, wall
// clock, a new dialog each time as the menus make it. Beside it, as a yardstick in the same
// run, an empty dialog of the same size shown and painted the same way: what any window costs.

#include "support/BenchMain.h"
#include "support/PaintWatch.h"
#include "teeth/ToothChartView.h"
#include "teeth/frmToothChart.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace ortivue;

namespace {

void BM_ToothChart_OpenUntilPainted(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        frmToothChart chart({16, 46});
        chart.show();
        bench::PaintWatch watch({chart.chart()}, [](int) { return true; });
        if (!watch.waitForAll())
            state.SkipWithError("the chart did not paint");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_EmptyDialog_OpenUntilPainted(benchmark::State& state)
{
    const QSize size = [] {
        frmToothChart chart({});
        return chart.sizeHint();
    }();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QDialog dialog;
        dialog.resize(size);
        dialog.show();
        bench::PaintWatch watch({&dialog}, [](int) { return true; });
        if (!watch.waitForAll())
            state.SkipWithError("the dialog did not paint");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

constexpr int kRepetitions = 5;

BENCHMARK(BM_ToothChart_OpenUntilPainted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EmptyDialog_OpenUntilPainted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
