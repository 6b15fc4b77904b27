// Filing eight full-HD capture slots for one patient, side by side with what it is made of:
// the eight JPEG files written alone, the eight bare encodes into memory, the eight content
// hashes, and the register and patient-table writes alone. All on files in one temporary folder of the same disk.

#include "workstation/ProgramRecords.h"
#include "capture/PictureFiler.h"
#include "history/FileContent.h"
#include "platform/ask/ScriptedAsker.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/JpegCodec.h"
#include "platform/picture/PictureFile.h"
#include "records/Class_Person.h"
#include "support/InMemorySlots.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>

using namespace ortivue;

namespace {

// Number of capture slots filed per iteration; every benchmark here works on this many pictures or
// rows.
constexpr int kSlots = 8;
// The same factor goes to the filer through FilingPlaces, to savePictureJpeg, and through
// jpegQualityFromFactor to the bare encoder, so every benchmark encodes at one quality.
constexpr int kQualityFactor = 2;
// Visit day used in the picture names and register keys.
const QString kYmd = QStringLiteral("20240315");

// Pictures with the gradients and grain of a camera frame, different in every slot.
const std::array<Picture, kSlots>& slotPictures()
{
    // Built once on first use, and main calls slotPictures before any benchmark, so building about
    // 50 MB of pixels is never timed.
    static const std::array<Picture, kSlots> pictures = [] {
        std::array<Picture, kSlots> made;
        // A fixed seed makes the grain the same on every run.
        QRandomGenerator random(497);
        for (int slot = 0; slot < kSlots; ++slot) {
            QImage image(1920, 1080, QImage::Format_RGB888);
            for (int y = 0; y < image.height(); ++y) {
                uchar* line = image.scanLine(y);
                for (int x = 0; x < image.width(); ++x) {
                    // Grain in 0..23 is added to each channel, which keeps JPEG from finding flat
                    // areas.
                    const int grain = int(random.bounded(24));
                    // Channels wrap modulo 256; for slot 1, x = 80, y = 50 and grain 10, red is 10
                    // + 30 + 10 = 50, green 10 + 10 = 20 and blue 130 / 12 + 10 = 20.
                    line[3 * x] = uchar((x / 8 + slot * 30 + grain) & 0xff);
                    line[3 * x + 1] = uchar((y / 5 + grain) & 0xff);
                    line[3 * x + 2] = uchar(((x + y) / 12 + grain) & 0xff);
                }
            }
            made[size_t(slot)] = Picture(image);
        }
        return made;
    }();
    return pictures;
}

// One temporary folder with a fresh register, patient table and picture folder per benchmark, all
// removed when the Clinic goes.
struct Clinic {
    QTemporaryDir folder;
    DbEngine engine;
    ScriptedAsker asker;
    FilingPlaces places;

    Clinic()
    {
        places.registerLocation = folder.filePath(QStringLiteral("register"));
        places.personLocation = folder.filePath(QStringLiteral("person"));
        places.pictureFolder = folder.filePath(QStringLiteral("pictures"));
        places.qualityFactor = kQualityFactor;
        // The picture folder has to exist before any file is written into it.
        QDir().mkpath(places.pictureFolder);
        DbError error;
        // A failed creation is only printed; the benchmarks then fail at their own checks.
        if (!engine.create(places.registerLocation, DbTables::Register, error)
            || !engine.create(places.personLocation, DbTables::Patients, error))
            std::fprintf(stderr, "create: %s\n", qPrintable(error.text));
    }
};

// Removes plain and hidden files but not subfolders, so each iteration writes into an empty
// picture folder.
void removeFiles(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

void BM_FileEightSlots(benchmark::State& state)
{
    Clinic clinic;
    CaptureState captureState;
    bench::InMemorySlots captureSlots;
    int patient = 0;
    for (auto _ : state) {
        // Emptying the folder and refilling the slots are kept out of the timing; the filer's
        // construction is timed.
        state.PauseTiming();
        removeFiles(clinic.places.pictureFolder);
        for (int slot = 1; slot <= kSlots; ++slot)
            captureSlots.setSlotPicture(slot, slotPictures()[size_t(slot - 1)]);
        state.ResumeTiming();
        PictureFiler filer(clinic.engine, clinic.asker, captureState, captureSlots, clinic.places);
        // The counter gives a new chart number each iteration (F1, F2, ...), so every filing is
        // for a new patient.
        const FilingOutcome outcome =
            filer.file(FilingInput{QStringLiteral("F%1").arg(++patient), QStringLiteral("환자"), kYmd, {}, {}});
        // Success needs every slot filed and exactly kSlots results.
        if (!outcome.everySlotFiled() || outcome.slotResults.size() != kSlots)
            state.SkipWithError("filing failed");
    }
}

void BM_EightJpegFilesAlone(benchmark::State& state)
{
    Clinic clinic;
    for (auto _ : state) {
        state.PauseTiming();
        removeFiles(clinic.places.pictureFolder);
        state.ResumeTiming();
        for (int slot = 0; slot < kSlots; ++slot) {
            // Names are "P." followed by kYmd and the slot number 1 to 8, within the folder
            // emptied above.
            const QString path = QDir(clinic.places.pictureFolder).filePath(QStringLiteral("P.%1%2").arg(kYmd).arg(slot + 1));
            if (savePictureJpeg(slotPictures()[size_t(slot)], path, kQualityFactor) != 0)
                state.SkipWithError("save failed");
        }
    }
}

// JPEG encoding alone, with no file system: open_memstream collects the output in a growing
// buffer.
void BM_EightBareEncodes(benchmark::State& state)
{
    const int quality = jpegQualityFromFactor(kQualityFactor);
    for (auto _ : state) {
        for (int slot = 0; slot < kSlots; ++slot) {
            char* buffer = nullptr;
            size_t size = 0;
            std::FILE* memory = open_memstream(&buffer, &size);
            const int result = encodeJpeg(slotPictures()[size_t(slot)].image(), memory, quality);
            // The buffer and size are final only after fclose; the buffer is then released with
            // free.
            std::fclose(memory);
            benchmark::DoNotOptimize(size);
            std::free(buffer);
            if (result != 0)
                state.SkipWithError("encode failed");
        }
    }
}

// The content hashes filing now takes of its eight written files.
void BM_EightFileHashesAlone(benchmark::State& state)
{
    // The eight files are written once before the loop, so only the hashing is timed.
    Clinic clinic;
    QStringList paths;
    for (int slot = 0; slot < kSlots; ++slot) {
        // The "H." prefix keeps these names apart from the other benchmarks' files.
        paths << QDir(clinic.places.pictureFolder).filePath(QStringLiteral("H.%1%2").arg(kYmd).arg(slot + 1));
        if (savePictureJpeg(slotPictures()[size_t(slot)], paths.last(), kQualityFactor) != 0)
            state.SkipWithError("save failed");
    }
    for (auto _ : state)
        for (const QString& path : std::as_const(paths))
            benchmark::DoNotOptimize(contentOfFile(path));
}

// Eight picture rows, each in its own transaction on one connection, and the new patient.
void BM_RegisterWritesAlone(benchmark::State& state)
{
    Clinic clinic;
    int patient = 0;
    for (auto _ : state) {
        const QString chartNo = QStringLiteral("R%1").arg(++patient);
        DbError error;
        // A new connection each iteration, so opening the register is part of the time.
        auto connection = clinic.engine.open(clinic.places.registerLocation, DbAccess::ReadWrite, DbTables::Register, error);
        // If the open failed the row loop does not run, and no error is reported for it.
        for (int number = 1; connection && number <= kSlots; ++number) {
            // Each row has its own begin and commit, as the comment above the function says; the
            // key joins kYmd, chart and number with '^'.
            const bool ok = connection->begin(error)
                            && connection->exec(QStringLiteral("insert into capture (\"key\", code, ymd, picno, picnm, picmm, "
                                                               "tn1, tn2, tn3, tt1, tt2, tt3) values (?, ?, ?, ?, ?, ' ', 0, 0, 9, ' ', ' ', ?)"),
                                                {kYmd + u'^' + chartNo + u'^' + QString::number(number), chartNo, kYmd, number,
                                                 kYmd + QString::number(number), QStringLiteral("환자")},
                                                error)
                            && connection->commit(error);
            if (!ok)
                state.SkipWithError("row failed");
        }
        // The register connection is released before the patient table is written.
        connection.reset();
        Class_Person person(clinic.engine, clinic.asker);
        person.setDbPath(clinic.places.personLocation);
        person.setFindItem(chartNo);
        person.Find();
        person.Clear();
        person.setFindItem(chartNo);
        person.setRec_ChtNo(chartNo);
        person.setRec_Name(QStringLiteral("환자"));
        if (!person.Insert())
            state.SkipWithError("patient failed");
    }
}

// Five repetitions, of which only the aggregates (mean, median, deviation) are reported.
constexpr int kRepetitions = 5;

BENCHMARK(BM_FileEightSlots)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_EightJpegFilesAlone)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_EightBareEncodes)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_EightFileHashesAlone)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_RegisterWritesAlone)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the static pictures before any timing starts.
    slotPictures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
