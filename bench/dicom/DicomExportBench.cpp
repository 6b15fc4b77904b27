// Exporting a visit of twenty 3 MB JPEG pictures, side by side with what it should cost:
// to a folder against copying the twenty files as fast as `cp` does (copy_file_range: the
// kernel copies, no bytes pass through the process), and to a local Orthanc archive by C-STORE
// against DCMTK's own storescu sending the same objects. Every iteration writes into a
// fresh folder; the archive already holds the objects after the first round, for both.

#include "platform/db/DbEngine.h"
#include "platform/dicom/DicomFolderWriter.h"
#include "platform/dicom/DicomStoreSender.h"
#include "platform/picture/PictureFile.h"
#include "records/VisitDicomExport.h"
#include "support/BenchMain.h"
#include "support/OrthancServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

using namespace ortivue;

namespace {

constexpr int kPictures = 20;
const QString kChart = QStringLiteral("1001");
const QString kYmd = QStringLiteral("20260312");

// A visit filed in a temporary clinic: register, patient table and twenty JPEG files of
// about 3 MB each (camera-like grain at the best quality).
struct Visit {
    QTemporaryDir folder;
    DbEngine engine;
    DicomExportPlaces places;
    QList<VisitPicture> pictures;
    QStringList files;

    Visit()
    {
        places = {folder.filePath(QStringLiteral("capture")),
                  folder.filePath(QStringLiteral("person")),
                  folder.filePath(QStringLiteral("pictures")),
                  {},
                  {}};
        QDir().mkpath(places.pictureFolder);
        DbError error;
        engine.create(places.registerLocation, DbTables::Register, error);
        engine.create(places.personLocation, DbTables::Patients, error);
        auto connection = engine.open(places.registerLocation, DbAccess::ReadWrite, DbTables::Register, error);
        QRandomGenerator random(17);
        for (int n = 1; n <= kPictures; ++n) {
            // Grain keeps the files at the 3 MB of a camera picture at the best quality.
            QImage image(2000, 1500, QImage::Format_RGB888);
            for (int y = 0; y < image.height(); ++y) {
                uchar* line = image.scanLine(y);
                for (int x = 0; x < image.width() * 3; ++x)
                    line[x] = uchar(((x / 9 + y / 7 + n * 20) & 0xff) ^ random.bounded(4));
            }
            const QString name = kYmd + QString::number(n);
            const QString file = QDir(places.pictureFolder).filePath(kChart + u'.' + name);
            savePictureJpeg(Picture(image), file, 2);
            files << file;
            connection->exec(QStringLiteral("insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, "
                                            "tn3, tt1, tt2, tt3) values (?, ?, ?, ?, ?, ' ', 0, 0, 9, ' ', ' ', ' ')"),
                             {kYmd + u'^' + kChart + u'^' + QString::number(n), kChart, kYmd, n, name}, error);
        }
        connection.reset();
        VisitDicomExport exporter(engine, places);
        QString message;
        exporter.visitPictures(kChart, kYmd, pictures, message);
    }
};

Visit& visit()
{
    static Visit made;
    return made;
}

test::OrthancServer& archive()
{
    static test::OrthancServer server;
    return server;
}

// Copies `from` to `to` as `cp` does on Linux, inside the kernel; false when it failed.
bool copyInKernel(const QString& from, const QString& to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool copied = out >= 0;
    for (ssize_t moved = 1; copied && moved > 0;) {
        moved = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        copied = moved >= 0;
    }
    ::close(in);
    if (out >= 0)
        copied = ::close(out) == 0 && copied;
    return copied;
}

// The yardstick: the twenty files copied into `folder` as fast as `cp` copies them.
bool copyTwentyFiles(const QString& folder)
{
    bool copied = true;
    for (const QString& file : std::as_const(visit().files))
        copied = copyInKernel(file, QDir(folder).filePath(QFileInfo(file).fileName())) && copied;
    return copied;
}

void BM_CopyTwentyFiles(benchmark::State& state)
{
    qint64 bytes = 0;
    for (const QString& file : std::as_const(visit().files))
        bytes += QFileInfo(file).size();
    state.counters["MB_per_picture"] = double(bytes) / kPictures / 1e6;
    std::unique_ptr<QTemporaryDir> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder = std::make_unique<QTemporaryDir>(); // the last one removed untimed
        const QTemporaryDir& out = *folder;
        state.ResumeTiming();
        if (!copyTwentyFiles(out.path()))
            state.SkipWithError("copy_file_range failed");
    }
}

// `cp` itself, one process for the twenty files: shows that the yardstick is as fast.
void BM_CpCopiesTwentyFiles(benchmark::State& state)
{
    std::unique_ptr<QTemporaryDir> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder = std::make_unique<QTemporaryDir>(); // the last one removed untimed
        const QTemporaryDir& out = *folder;
        state.ResumeTiming();
        QProcess cp;
        cp.start(QStringLiteral("cp"), visit().files + QStringList{out.path()});
        if (!cp.waitForFinished(60000) || cp.exitCode() != 0)
            state.SkipWithError("cp failed");
    }
}

// What QFile::copy costs (it reads and writes through the process): not a floor.
void BM_QFileCopiesTwentyFiles(benchmark::State& state)
{
    std::unique_ptr<QTemporaryDir> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder = std::make_unique<QTemporaryDir>(); // the last one removed untimed
        const QTemporaryDir& out = *folder;
        state.ResumeTiming();
        for (const QString& file : std::as_const(visit().files))
            QFile::copy(file, QDir(out.path()).filePath(QFileInfo(file).fileName()));
    }
}

// Each round also copies the files untimed right before, so the ratio comes from one run.
// Removing the written folders is left out of every timing here.
void BM_ExportVisitToFolder(benchmark::State& state)
{
    VisitDicomExport exporter(visit().engine, visit().places);
    double exportMs = 0, copyMs = 0;
    std::unique_ptr<QTemporaryDir> folder;
    for (auto _ : state) {
        state.PauseTiming();
        {
            QTemporaryDir copies;
            QElapsedTimer copyClock;
            copyClock.start();
            if (!copyTwentyFiles(copies.path()))
                state.SkipWithError("copy_file_range failed");
            copyMs += double(copyClock.nsecsElapsed()) / 1e6;
        }
        folder = std::make_unique<QTemporaryDir>(); // the last one removed untimed
        const QTemporaryDir& out = *folder;
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        DicomFolderWriter writer(out.path());
        const DicomExportReport report = exporter.exportPictures(kChart, kYmd, visit().pictures, writer);
        exportMs += double(clock.nsecsElapsed()) / 1e6;
        if (!report.complete())
            state.SkipWithError("export failed");
    }
    state.counters["export ms"] = exportMs / double(state.iterations());
    state.counters["copy ms"] = copyMs / double(state.iterations());
    state.counters["x copy"] = exportMs / copyMs;
}

void BM_StorescuSendsTheObjects(benchmark::State& state)
{
    // The same objects the workstation sends, written once by its own export.
    static QTemporaryDir exported;
    static QStringList objects = [] {
        DicomFolderWriter writer(exported.path());
        VisitDicomExport(visit().engine, visit().places).exportPictures(kChart, kYmd, visit().pictures, writer);
        QStringList files;
        QDirIterator it(QDir(exported.path()).filePath(QStringLiteral("DICOM")), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }();
    if (!archive().ok()) {
        state.SkipWithError("Orthanc did not start");
        return;
    }
    DicomArchive address;
    parseDicomArchive(archive().address(), address);
    for (auto _ : state) {
        QProcess storescu;
        storescu.start(QStringLiteral("storescu"),
                       QStringList{QStringLiteral("-xy"), QStringLiteral("-aec"), address.calledAeTitle, address.host,
                                   QString::number(address.port)} +
                           objects);
        if (!storescu.waitForFinished(120000) || storescu.exitCode() != 0)
            state.SkipWithError("storescu failed");
    }
}

void BM_SendVisitToArchive(benchmark::State& state)
{
    if (!archive().ok()) {
        state.SkipWithError("Orthanc did not start");
        return;
    }
    DicomArchive address;
    parseDicomArchive(archive().address(), address);
    VisitDicomExport exporter(visit().engine, visit().places);
    for (auto _ : state) {
        DicomStoreSender sender(address);
        if (!exporter.exportPictures(kChart, kYmd, visit().pictures, sender).complete())
            state.SkipWithError("send failed");
    }
}

} // namespace

BENCHMARK(BM_CopyTwentyFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_CpCopiesTwentyFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_QFileCopiesTwentyFiles)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ExportVisitToFolder)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_StorescuSendsTheObjects)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_SendVisitToArchive)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv, [] { return visit().pictures.size() == kPictures; });
}
