// Adjustments that the user waits for, each beside its yardstick in the same run:
// - a brightness slider step repainting the large view of a 4000 x 3000 photo-like picture
//   (wall clock from the new recipe until the box has painted), beside a bare lookup-table
//   pass over the same number of shown pixels;
// - a visit of twenty photo-like files (4000 x 3000, 4:2:0) called back into the capture slots
//   when each has a recipe, beside the same visit without recipes. The files stay in the
//   page cache (warm disk cache); every recall decodes them afresh.
// The ratios are printed as counters.
#include "support/BenchMain.h"
#include "support/ClinicRegister.h"
#include "support/ExposedWindow.h"
#include "support/InMemorySlots.h"
#include "support/PhotoLikeFiles.h"

#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/PicturePreview.h"
#include "platform/picture/ViewRecipeApply.h"
#include "sharedslots/OrderedSlotLoad.h"
#include "widgets/PictureBox.h"
#include "workstation/Workstation.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace ortivue;

namespace {

constexpr int kVisit = 20;
const QSize kLargeView(1000, 750);

// The bare pass: every colour byte of the shown pixels through the table, nothing else.
void bareTablePass(const QImage& in, QImage& out, const ToneTable& table)
{
    const int rowBytes = in.width() * 4;
    for (int y = 0; y < in.height(); ++y) {
        const uchar* from = in.constScanLine(y);
        uchar* to = out.scanLine(y);
        for (int x = 0; x < rowBytes; x += 4) {
            to[x] = table[from[x]];
            to[x + 1] = table[from[x + 1]];
            to[x + 2] = table[from[x + 2]];
            to[x + 3] = from[x + 3];
        }
    }
}

void BM_SliderStepRepaint(benchmark::State& state)
{
    PictureBox box;
    box.resize(kLargeView);
    box.setFitMode(FitMode::KeepAspect);
    bench::showExposed(box);
    Picture picture(bench::photoLikeFrame(1).convertToFormat(QImage::Format_RGB888));
    ViewRecipe recipe;
    recipe.brightness = 1;
    picture.setRecipe(recipe);
    box.setPicture(picture);
    box.repaint(); // the scaled view is made once, before the slider moves

    const QSize shown = box.viewMapping().destination.size().toSize() * box.devicePixelRatioF();
    const QImage shownPixels = bench::photoLikeFrame(2, shown).convertToFormat(QImage::Format_RGB32);
    QImage bareOut(shown, QImage::Format_RGB32);
    double stepMs = 0;
    double bareMs = 0;
    int step = 0;
    for (auto _ : state) {
        recipe.brightness = 1 + (++step % 50);
        const double ms = bench::wallMs([&] {
            picture.setRecipe(recipe);
            box.setPicture(picture);
            box.repaint();
        });
        state.SetIterationTime(ms / 1000.0);
        stepMs += ms;
        const ToneTable table = toneTable(recipe);
        bareMs += bench::wallMs([&] { bareTablePass(shownPixels, bareOut, table); });
        benchmark::DoNotOptimize(bareOut.constBits());
    }
    const double runs = double(state.iterations());
    state.counters["step_ms"] = stepMs / runs;
    state.counters["bare_table_ms"] = bareMs / runs;
    state.counters["ratio"] = stepMs / bareMs;
    state.counters["shown_px"] = double(shown.width()) * shown.height();
}
BENCHMARK(BM_SliderStepRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// A clinic whose register and picture folder hold one visit of twenty files.
struct Clinic {
    QTemporaryDir data;
    ScriptedAsker asker;
    std::unique_ptr<Workstation> workstation;
    QStringList files;
    bool ready = false;

    explicit Clinic(bool withRecipes)
    {
        const QString registerLocation = data.filePath(QStringLiteral("register"));
        const QString pictures = data.filePath(QStringLiteral("pictures"));
        workstation = std::make_unique<Workstation>(data.path(), asker);
        if (!bench::makeClinicRegister(workstation->db(), data.path(), registerLocation, pictures))
            return;
        workstation->startUp();
        for (int k = 1; k <= kVisit; ++k)
            files << QDir(pictures).filePath(QStringLiteral("5001.20260101%1").arg(k));
        if (!bench::writePhotoLikeFiles(files))
            return;
        if (withRecipes) {
            const PictureHistory history = PictureHistory::of(*workstation);
            PictureRecipes recipes(history);
            for (int k = 0; k < kVisit; ++k) {
                ViewRecipe recipe;
                recipe.rotation = 90 * (k % 4);
                recipe.brightness = 10 + k;
                QString problem;
                if (recipes.save(files[k], recipe, QSize(4000, 3000), problem) != PictureRecipes::SaveResult::Saved)
                    return;
            }
        }
        ready = true;
    }

    double recallMs()
    {
        bench::InMemorySlots captureSlots;
        return bench::wallMs([&] { loadFilesIntoSlots(*workstation, captureSlots, files, 1); });
    }
};

void BM_VisitRecallWithRecipes(benchmark::State& state)
{
    Clinic plain(false);
    Clinic adjusted(true);
    if (!plain.ready || !adjusted.ready) {
        state.SkipWithError("the clinics could not be made");
        return;
    }
    double withMs = 0;
    double withoutMs = 0;
    int run = 0;
    for (auto _ : state) {
        // Taken in turns, so neither side always finds the caches as the other left them.
        const bool plainFirst = (run++ % 2) == 1;
        if (plainFirst)
            withoutMs += plain.recallMs();
        const double ms = adjusted.recallMs();
        state.SetIterationTime(ms / 1000.0);
        withMs += ms;
        if (!plainFirst)
            withoutMs += plain.recallMs();
    }
    const double runs = double(state.iterations());
    state.counters["with_recipes_ms"] = withMs / runs;
    state.counters["without_ms"] = withoutMs / runs;
    state.counters["ratio"] = withMs / withoutMs;
}
BENCHMARK(BM_VisitRecallWithRecipes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(argc, argv);
}
