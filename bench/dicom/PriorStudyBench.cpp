// Earlier studies from the archive, side by side with DCMTK's own tools against the same
// local Orthanc: a study query against findscu, and the retrieval of a study of twenty
// 3 MB pictures against getscu. Both sides run as the user meets them (the tools include
// their start), wall clock; every retrieval writes into a fresh folder.

#include "platform/dicom/DicomStudyQuery.h"
#include "platform/dicom/DicomStudyRetrieve.h"
#include "support/BenchMain.h"
#include "support/OrthancServer.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace ortivue;

namespace {

// Number of pictures in the study; both retrieval benchmarks pass only when exactly this many
// files come back.
constexpr int kPictures = 20;
// Patient ID written into every stored picture and used as the query key, so both query benchmarks
// look for the study that storeStudy sent.
const QString kChart = QStringLiteral("B100");
// Study UID shared by all pictures; each picture's instance UID is this plus ".9." and its number
// (picture 3 gets ".9.3"), and the series UID is this plus ".9", so all twenty form one series of
// one study.
const char* const kStudyUid = "1.2.826.0.1.3680043.2.1143.777.1";

test::OrthancServer& archive()
{
    // A function-local static, so one archive server serves the whole process; it is started on
    // the first call and shared by every benchmark.
    static test::OrthancServer server{test::OrthancServer::WithQueries{}};
    return server;
}

DicomArchive address()
{
    DicomArchive parsed;
    // The result of the parse is ignored; on failure the caller gets whatever parseDicomArchive
    // left in the default-built value.
    parseDicomArchive(archive().address(), parsed);
    return parsed;
}

// Twenty grey 2000 x 1500 pictures with grain (3 MB each), sent once with storescu.
bool storeStudy()
{
    // Without a running archive there is nowhere to send the study, so setup fails at once.
    if (!archive().ok())
        return false;
    // Static so that the twenty written files outlive this call and stay on disk for the rest of
    // the process.
    static QTemporaryDir folder;
    QStringList files;
    // A fixed seed gives the same pixels on every run, so runs can be compared.
    QRandomGenerator random(5);
    for (int n = 1; n <= kPictures; ++n) {
        DcmFileFormat file;
        DcmDataset* data = file.getDataset();
        data->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        data->putAndInsertString(DCM_SOPInstanceUID, (QByteArray(kStudyUid) + ".9." + QByteArray::number(n)).constData());
        data->putAndInsertString(DCM_StudyInstanceUID, kStudyUid);
        data->putAndInsertString(DCM_SeriesInstanceUID, (QByteArray(kStudyUid) + ".9").constData());
        data->putAndInsertString(DCM_PatientID, kChart.toLatin1().constData());
        data->putAndInsertString(DCM_StudyDate, "20250101");
        data->putAndInsertString(DCM_Modality, "IO");
        data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        data->putAndInsertUint16(DCM_Rows, 1500);
        data->putAndInsertUint16(DCM_Columns, 2000);
        data->putAndInsertUint16(DCM_BitsAllocated, 8);
        data->putAndInsertUint16(DCM_BitsStored, 8);
        data->putAndInsertUint16(DCM_HighBit, 7);
        data->putAndInsertUint16(DCM_PixelRepresentation, 0);
        QByteArray pixels(2000 * 1500, 0);
        // Each byte is drawn from 0 to 255, so one picture carries 2000 x 1500 = 3,000,000 bytes
        // of pixel data, about 3 MB.
        for (char& pixel : pixels)
            pixel = char(random.bounded(256));
        data->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8*>(pixels.constData()), pixels.size());
        files << folder.filePath(QStringLiteral("%1.dcm").arg(n));
        if (file.saveFile(files.last().toLocal8Bit().constData(), EXS_LittleEndianExplicit).bad())
            return false;
    }
    // One storescu call sends all twenty files at once; its start is inside this setup, not inside
    // any timed loop.
    QProcess storescu;
    storescu.start(QStringLiteral("storescu"), QStringList{QStringLiteral("-aec"), address().calledAeTitle,
                                                           address().host, QString::number(address().port)} +
                                                   files);
    // Waits up to 300 s; a timeout or a non-zero exit code counts as failure.
    return storescu.waitForFinished(300000) && storescu.exitCode() == 0;
}

// Runs an external tool and waits up to 120 s; success needs a normal exit with code 0, so a
// crash, a timeout or a failed start all count as failure.
bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    return tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// findscu at study level: "-S" picks the study-root model, and keys given without a value ask the
// archive to return those attributes for the patient given by kChart.
void BM_FindscuQueriesStudies(benchmark::State& state)
{
    const DicomArchive to = address();
    for (auto _ : state)
        if (!runTool(QStringLiteral("findscu"),
                     {QStringLiteral("-S"), QStringLiteral("-aec"), to.calledAeTitle, QStringLiteral("-k"),
                      QStringLiteral("QueryRetrieveLevel=STUDY"), QStringLiteral("-k"),
                      QStringLiteral("PatientID=%1").arg(kChart), QStringLiteral("-k"), QStringLiteral("StudyInstanceUID"),
                      QStringLiteral("-k"), QStringLiteral("StudyDate"), QStringLiteral("-k"),
                      QStringLiteral("StudyDescription"), QStringLiteral("-k"), QStringLiteral("ModalitiesInStudy"),
                      QStringLiteral("-k"), QStringLiteral("NumberOfStudyRelatedInstances"), to.host,
                      QString::number(to.port)}))
            state.SkipWithError("findscu failed");
}

void BM_QueryStudies(benchmark::State& state)
{
    const DicomArchive to = address();
    for (auto _ : state) {
        QList<ArchiveStudy> studies;
        QString error;
        // Besides the call succeeding, exactly one study must match the chart, the one storeStudy
        // stored.
        if (!queryStudies(to, kChart, studies, error) || studies.size() != 1)
            state.SkipWithError("query failed");
    }
}

void BM_GetscuRetrievesStudy(benchmark::State& state)
{
    const DicomArchive to = address();
    for (auto _ : state) {
        // A fresh folder per iteration keeps earlier copies out of the file count; its removal at
        // the end of the iteration lies inside the timed loop.
        QTemporaryDir into;
        if (!runTool(QStringLiteral("getscu"),
                     {QStringLiteral("-S"), QStringLiteral("-aec"), to.calledAeTitle, QStringLiteral("-k"),
                      QStringLiteral("QueryRetrieveLevel=STUDY"), QStringLiteral("-k"),
                      QStringLiteral("StudyInstanceUID=%1").arg(QLatin1String(kStudyUid)), QStringLiteral("-od"),
                      into.path(), to.host, QString::number(to.port)}) ||
            QDir(into.path()).entryList(QDir::Files).size() != kPictures)
            state.SkipWithError("getscu failed");
    }
}

void BM_RetrieveStudy(benchmark::State& state)
{
    const DicomArchive to = address();
    for (auto _ : state) {
        QTemporaryDir into;
        QStringList files;
        QString error;
        // The pictures go into a "study" path inside the fresh folder, and the returned list must
        // name all kPictures files.
        if (!retrieveStudy(to, QString::fromLatin1(kStudyUid), into.filePath(QStringLiteral("study")), files, error) ||
            files.size() != kPictures)
            state.SkipWithError(qPrintable(error));
    }
}

} // namespace

// Wall-clock time, since the work happens in other processes and on the network, where this
// process's CPU time would not show it.
BENCHMARK(BM_FindscuQueriesStudies)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_QueryStudies)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->UseRealTime();
// Fewer iterations for the retrievals, each of which moves about 60 MB.
BENCHMARK(BM_GetscuRetrievesStudy)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_RetrieveStudy)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();

int main(int argc, char** argv)
{
    // storeStudy is handed to the shared runner; the retrieval benchmarks count on its twenty
    // pictures being on the archive.
    return bench::runBenchmarks<QCoreApplication>(argc, argv, storeStudy);
}
