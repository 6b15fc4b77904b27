// Filing again eight full-HD pictures that were called back from the register and not
// changed, beside copying the bytes of their eight files: an unchanged picture is neither
// encoded nor written again, so filing it costs little more than reading what is there.
// The ratio of the two is printed after the runs.

#include "capture/PictureFiler.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/PictureFile.h"
#include "support/InMemorySlots.h"
#include "workstation/ProgramRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>

using namespace ortivue;

namespace {

constexpr int kSlots = 8;
constexpr int kQualityFactor = 2;
const QString kYmd = QStringLiteral("20240315");
const QString kChartNo = QStringLiteral("R1");

// The gradients and grain of a camera frame, different in every slot.
Picture cameraLikePicture(int slot, QRandomGenerator& random)
{
    QImage image(1920, 1080, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(24));
            line[3 * x] = uchar((x / 8 + slot * 30 + grain) & 0xff);
            line[3 * x + 1] = uchar((y / 5 + grain) & 0xff);
            line[3 * x + 2] = uchar(((x + y) / 12 + grain) & 0xff);
        }
    }
    return Picture(image);
}

// A clinic whose register holds one visit of eight filed pictures.
struct Clinic {
    QTemporaryDir folder;
    DbEngine engine;
    ScriptedAsker asker;
    FilingPlaces places;
    CaptureState state;
    bench::InMemorySlots captureSlots;
    QStringList files;
    bool ready = false;

    Clinic()
    {
        places.registerLocation = folder.filePath(QStringLiteral("register"));
        places.personLocation = folder.filePath(QStringLiteral("person"));
        places.pictureFolder = folder.filePath(QStringLiteral("pictures"));
        places.qualityFactor = kQualityFactor;
        QDir().mkpath(places.pictureFolder);
        DbError error;
        if (!engine.create(places.registerLocation, DbTables::Register, error)
            || !engine.create(places.personLocation, DbTables::Patients, error)) {
            std::fprintf(stderr, "create: %s\n", qPrintable(error.text));
            return;
        }
        QRandomGenerator random(497);
        for (int slot = 1; slot <= kSlots; ++slot)
            captureSlots.setSlotPicture(slot, cameraLikePicture(slot, random));
        PictureFiler filer(engine, asker, state, captureSlots, places);
        const FilingOutcome outcome = filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}});
        if (!outcome.everySlotFiled())
            return;
        for (const SlotFiling& filing : outcome.slotResults)
            files << QDir(places.pictureFolder).filePath(kChartNo + u'.' + filing.pictureName);
        ready = files.size() == kSlots;
    }

    // The visit called back into the slots, as the visit picker leaves it: each picture
    // loaded from its file, which it keeps, and not yet filed in this sitting.
    bool recall()
    {
        for (int slot = 1; slot <= kSlots; ++slot) {
            Picture picture;
            if (loadPictureFile(files[slot - 1], picture) != 0)
                return false;
            captureSlots.setSlotPicture(slot, picture);
            state.filedPicture[size_t(slot)] = Picture();
        }
        return true;
    }
};

std::map<std::string, double>& medians()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

void BM_RefileEightUnchangedRecalled(benchmark::State& state)
{
    Clinic clinic;
    if (!clinic.ready) {
        state.SkipWithError("clinic not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool recalled = clinic.recall();
        state.ResumeTiming();
        PictureFiler filer(clinic.engine, clinic.asker, clinic.state, clinic.captureSlots, clinic.places);
        const FilingOutcome outcome = filer.file({kChartNo, QStringLiteral("환자"), kYmd, {}, {}});
        if (!recalled || !outcome.everySlotFiled() || outcome.slotResults.size() != kSlots)
            state.SkipWithError("re-filing failed");
    }
}

// The yardstick: the eight files' bytes read and written to new files beside them.
void BM_CopyEightFiles(benchmark::State& state)
{
    Clinic clinic;
    if (!clinic.ready) {
        state.SkipWithError("clinic not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& file : std::as_const(clinic.files))
            QFile::remove(file + QStringLiteral(".copy"));
        state.ResumeTiming();
        for (const QString& file : std::as_const(clinic.files))
            if (!QFile::copy(file, file + QStringLiteral(".copy")))
                state.SkipWithError("copy failed");
    }
}

constexpr int kRepetitions = 9;

BENCHMARK(BM_RefileEightUnchangedRecalled)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyEightFiles)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Keeps the median of each benchmark, to print their ratio after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians()[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto refile = medians().find("BM_RefileEightUnchangedRecalled");
    const auto copy = medians().find("BM_CopyEightFiles");
    if (refile != medians().end() && copy != medians().end() && copy->second > 0)
        std::printf("re-file of 8 unchanged recalled pictures / copying their bytes (medians): %.2fx\n",
                    refile->second / copy->second);
    return 0;
}
