/*
 * Exports one filed visit's pictures as DICOM, either to a folder with a DICOMDIR or to a storage
 * archive. The result is checked from outside: dcmdump must not complain, tags are read back with
 * DCMTK, and each object's first pixel fragment must be a filed JPEG stream. Most tests file
 * pictures through ClinicFixture under one fixed chart, name and date. They then run
 * exportDicomCommand as the command line does, or call VisitDicomExport::exportPictures with a
 * DicomStoreSender. The archives are test servers: an Orthanc instance queried through its REST
 * API, a store SCP that refuses pictures by their memo, a plain listening socket, and a relay that
 * stalls its answers.
 */
#include "history/PictureHistory.h"
#include "history/PictureRecipes.h"
#include "history/RecipeRendering.h"
#include "platform/dicom/DicomFolderWriter.h"
#include "platform/dicom/DicomObject.h"
#include "platform/dicom/DicomStoreSender.h"
#include "platform/picture/JpegCodec.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/ViewRecipeApply.h"
#include "records/DicomSettings.h"
#include "records/ExportDicomCommand.h"
#include "records/VisitDicomExport.h"
#include "support/ClinicFixture.h"
#include "support/FiledVisit.h"
#include "support/HostileDicomRelay.h"
#include "support/OrthancServer.h"
#include "support/RefusingStoreScp.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSettings>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

// One visit serves every test. The patient name is not Latin text, so the exported files must
// carry ISO_IR 192, the DICOM name for UTF-8.
const QString kChart = QStringLiteral("1001");
const QString kName = QStringLiteral("홍길동");
const QString kYmd = QStringLiteral("20260312");

// Files one picture per memo into the fixed visit and reports any failure through error.
bool filePictures(ClinicFixture& clinic, const QStringList& memos, QString& error)
{
    return test::fileVisitPictures(clinic, kChart, kName, kYmd, memos, error);
}

// The visit's filed JPEG files, by picture number.
QList<QByteArray> filedJpegs(ClinicFixture& clinic)
{
    // The pictures are listed through the same VisitDicomExport query the export uses, so the
    // count and order of the files read here follow what is exported.
    VisitDicomExport exporter(clinic.workstation().db(), dicomExportPlaces(clinic.workstation()));
    QList<VisitPicture> pictures;
    QString error;
    exporter.visitPictures(kChart, kYmd, pictures, error);
    QList<QByteArray> files;
    for (const VisitPicture& picture : std::as_const(pictures)) {
        QFile file(QDir(clinic.pictureFolder()).filePath(picture.fileName));
        file.open(QIODevice::ReadOnly);
        files << file.readAll();
    }
    return files;
}

// A stored JPEG fragment holds the filed stream and at most one pad byte.
bool sameJpegStream(const QByteArray& stored, const QByteArray& filed)
{
    // DICOM fragments have even length, so an odd-length stream gains one zero byte. A 1001-byte
    // JPEG is stored as 1002 bytes ending in 0, and this still counts as the same stream.
    return stored == filed || (stored.size() == filed.size() + 1 && stored.startsWith(filed) && stored.endsWith('\0'));
}

// Returns the first fragment of the file's encapsulated pixel data. It returns an empty array when
// loading fails, when there is no pixel data, or when the pixels are not encapsulated.
QByteArray firstFragment(const QString& path)
{
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(path).constData()).bad())
        return {};
    DcmElement* element = nullptr;
    if (file.getDataset()->findAndGetElement(DCM_PixelData, element).bad())
        return {};
    DcmPixelSequence* sequence = nullptr;
    E_TransferSyntax syntax = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    auto* pixels = static_cast<DcmPixelData*>(element);
    // The original representation key selects the transfer syntax the file was written in, so the
    // sequence asked for is the stored one.
    pixels->getOriginalRepresentationKey(syntax, parameter);
    if (pixels->getEncapsulatedRepresentation(syntax, parameter, sequence).bad() || !sequence)
        return {};
    DcmPixelItem* item = nullptr;
    Uint8* bytes = nullptr;
    // Item 0 of an encapsulated pixel sequence is the offset table, so item 1 is the first
    // fragment of the first frame.
    if (sequence->getItem(item, 1).bad() || item->getUint8Array(bytes).bad())
        return {};
    return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(item->getLength()));
}

// Returns the tag's value as one string, with multiple values joined by backslashes, decoded as
// UTF-8. It returns an empty string when the file does not load or lacks the tag.
QString tagValue(const QString& path, const DcmTagKey& tag)
{
    DcmFileFormat file;
    OFString value;
    if (file.loadFile(QFile::encodeName(path).constData()).good())
        file.getDataset()->findAndGetOFStringArray(tag, value);
    return QString::fromUtf8(value.c_str());
}

// Lists every file under the output's DICOM subfolder, recursively and sorted, so two exports can
// be compared list against list.
QStringList objectFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(QDir(folder).filePath(QStringLiteral("DICOM")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// dcmdump's complaints: anything it writes to standard error, and warning or error lines.
QString dcmdumpComplaints(const QString& path)
{
    QProcess dump;
    dump.start(QStringLiteral("dcmdump"), {QStringLiteral("-q"), path});
    if (!dump.waitForFinished(30000))
        return QStringLiteral("dcmdump did not finish");
    const QString output = QString::fromUtf8(dump.readAllStandardError());
    if (dump.exitCode() != 0 || !output.isEmpty())
        return QStringLiteral("exit %1: %2").arg(dump.exitCode()).arg(output);
    return {};
}

// Runs the export command as the command line would, writing into strings through text streams.
// The streams are flushed before the strings are read, and messages holds standard output followed
// by standard error.
int runCommand(ClinicFixture& clinic, const QString& chart, const QString& ymd, const QString& to, QString& messages)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = exportDicomCommand(clinic.workstation(), chart, ymd, to, {}, outStream, errStream);
    outStream.flush();
    errStream.flush();
    messages = out + err;
    return code;
}

} // namespace

class DicomExportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row per database backend comes from test::addBackendRows, and ORTIVUE_REQUIRE_BACKEND
    // guards each row for its backend.
    void exportsVisitToFolder_data() { test::addBackendRows(); }
    void exportsVisitToFolder()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QString error;
        // Three pictures are filed: one with a non-Latin memo, one with an empty memo and one with
        // a plain memo.
        QVERIFY2(filePictures(clinic, {QStringLiteral("우측 상악 소견"), QString(), QStringLiteral("memo")}, error),
                 qPrintable(error));
        const QList<QByteArray> jpegs = filedJpegs(clinic);
        QCOMPARE(jpegs.size(), 3);

        test::TempFolder out;
        QString messages;
        QCOMPARE(runCommand(clinic, kChart, kYmd, out.path(), messages), 0);
        const QStringList files = objectFiles(out.path());
        QCOMPARE(files.size(), 3);
        // The DICOMDIR written alongside the objects must pass dcmdump too.
        QCOMPARE(dcmdumpComplaints(out.file(QStringLiteral("DICOMDIR"))), QString());
        QStringList sops;
        QList<QByteArray> fragments;
        for (const QString& file : files) {
            QCOMPARE(dcmdumpComplaints(file), QString());
            QCOMPARE(tagValue(file, DCM_PatientName), kName);
            QCOMPARE(tagValue(file, DCM_PatientID), kChart);
            QCOMPARE(tagValue(file, DCM_StudyDate), kYmd);
            QCOMPARE(tagValue(file, DCM_SpecificCharacterSet), QStringLiteral("ISO_IR 192"));
            QCOMPARE(tagValue(file, DCM_Modality), QStringLiteral("XC"));
            // Every object is stored as VL Photographic Image Storage with modality XC,
            // external-camera photography, and carries the visit's patient and date.
            QCOMPARE(tagValue(file, DCM_SOPClassUID), QString::fromLatin1(kVlPhotographicImageStorage));
            sops << tagValue(file, DCM_SOPInstanceUID);
            fragments << firstFragment(file);
        }
        // Every filed JPEG must appear as some object's first fragment, unchanged except for the
        // pad byte, so the pixels reach DICOM as filed.
        for (const QByteArray& jpeg : jpegs) {
            QVERIFY(std::any_of(fragments.cbegin(), fragments.cend(),
                                [&jpeg](const QByteArray& f) { return sameJpegStream(f, jpeg); }));
        }
        // There are three distinct SOP instance UIDs but a single study UID, so the visit exports
        // as one study of three objects.
        QCOMPARE(QSet<QString>(sops.cbegin(), sops.cend()).size(), 3);
        QCOMPARE(QSet<QString>({tagValue(files[0], DCM_StudyInstanceUID), tagValue(files[1], DCM_StudyInstanceUID),
                                tagValue(files[2], DCM_StudyInstanceUID)})
                     .size(),
                 1);

        // Exported again: the same objects, replaced in place and listed once.
        QCOMPARE(runCommand(clinic, kChart, kYmd, out.path(), messages), 0);
        // The paths and the SOP instance UIDs of the second export must equal those of the first.
        // The same picture keeps its UIDs and its file, and the DICOMDIR still lists each once.
        const QStringList again = objectFiles(out.path());
        QCOMPARE(again, files);
        QStringList sopsAgain;
        for (const QString& file : again)
            sopsAgain << tagValue(file, DCM_SOPInstanceUID);
        QCOMPARE(sopsAgain, sops);
        QCOMPARE(dcmdumpComplaints(out.file(QStringLiteral("DICOMDIR"))), QString());

        // A picture filed anew under its key is another object.
        VisitDicomExport exporter(clinic.workstation().db(), dicomExportPlaces(clinic.workstation()));
        QList<VisitPicture> pictures;
        QVERIFY(exporter.visitPictures(kChart, kYmd, pictures, error));
        // The first picture's file is overwritten with a different pattern at the same path. The
        // next export then holds four objects: the three from before and a new one for the
        // replaced content.
        QVERIFY(savePictureJpeg(test::patternPicture(9), QDir(clinic.pictureFolder()).filePath(pictures[0].fileName),
                                2) == 0);
        QCOMPARE(runCommand(clinic, kChart, kYmd, out.path(), messages), 0);
        QCOMPARE(objectFiles(out.path()).size(), 4);
    }

    void sendsVisitToArchive_data() { test::addBackendRows(); }
    // Sends the visit to Orthanc twice and checks through its REST API that it holds one patient
    // and one study. It also checks one instance per filed picture, each with a raw frame that is
    // a filed JPEG stream.
    void sendsVisitToArchive()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        test::OrthancServer archive;
        QVERIFY2(archive.ok(), qPrintable(archive.error()));
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QString error;
        QVERIFY2(filePictures(clinic, {QStringLiteral("소견 하나"), QString(), QStringLiteral("third")}, error),
                 qPrintable(error));
        const QList<QByteArray> jpegs = filedJpegs(clinic);

        QString messages;
        QCOMPARE(runCommand(clinic, kChart, kYmd, archive.address(), messages), 0);
        // Sent twice: the archive still holds each picture once.
        QCOMPARE(runCommand(clinic, kChart, kYmd, archive.address(), messages), 0);

        const QJsonArray patients = archive.get(QStringLiteral("/patients?expand")).array();
        QCOMPARE(patients.size(), 1);
        const QJsonObject patientTags = patients[0].toObject()[QStringLiteral("MainDicomTags")].toObject();
        QCOMPARE(patientTags[QStringLiteral("PatientID")].toString(), kChart);
        QCOMPARE(patientTags[QStringLiteral("PatientName")].toString(), kName);
        const QJsonArray studies = archive.get(QStringLiteral("/studies?expand")).array();
        QCOMPARE(studies.size(), 1);
        QCOMPARE(
            studies[0].toObject()[QStringLiteral("MainDicomTags")].toObject()[QStringLiteral("StudyDate")].toString(),
            kYmd);
        const QJsonArray instances = archive.get(QStringLiteral("/instances")).array();
        QCOMPARE(instances.size(), jpegs.size());
        for (const QJsonValue& instance : instances) {
            // frames/0/raw returns the stored frame bytes, which may carry the pad byte, so the
            // comparison goes through sameJpegStream.
            const QByteArray raw =
                archive.getRaw(QStringLiteral("/instances/%1/frames/0/raw").arg(instance.toString()));
            QVERIFY(std::any_of(jpegs.cbegin(), jpegs.cend(),
                                [&raw](const QByteArray& jpeg) { return sameJpegStream(raw, jpeg); }));
        }
    }

    // With the setting, an adjusted picture also goes as a derived series of its study made
    // from the full pixels through its recipe; the original goes as filed.
    void sendsAdjustedPicturesAsADerivedSeries()
    {
        // Runs on the SQLite backend only.
        ORTIVUE_REQUIRE_BACKEND(Backend::Sqlite);
        test::OrthancServer archive;
        QVERIFY2(archive.ok(), qPrintable(archive.error()));
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QString error;
        QVERIFY2(filePictures(clinic, {QStringLiteral("adjusted"), QStringLiteral("as filed")}, error),
                 qPrintable(error));
        const QList<QByteArray> jpegs = filedJpegs(clinic);
        VisitDicomExport exporter(clinic.workstation().db(), dicomExportPlaces(clinic.workstation()));
        QList<VisitPicture> pictures;
        QVERIFY(exporter.visitPictures(kChart, kYmd, pictures, error));
        const QString adjustedPath = QDir(clinic.pictureFolder()).filePath(pictures[0].fileName);
        // The recipe turns the picture by 90 degrees and raises its brightness. It is saved for a
        // 320x240 picture, so the derived object below must be 240 columns by 320 rows.
        ViewRecipe recipe;
        recipe.rotation = 90;
        recipe.brightness = 20;
        {
            // The history and its recipe store live only inside the braces and are released before
            // the export runs.
            PictureHistory history = PictureHistory::of(clinic.workstation());
            QCOMPARE(PictureRecipes(history).save(adjustedPath, recipe, QSize(320, 240), error),
                     PictureRecipes::SaveResult::Saved);
        }
        // Turns on Dicom/SendAdjusted in the workstation's capture.ini. The temporary QSettings
        // writes the value out when it is destroyed at the end of the statement.
        QSettings(clinic.workstation().dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("Dicom/SendAdjusted"), true);

        RecipeRendering rendering(clinic.workstation());
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        // The rendering object is passed so the command can produce the adjusted pixels. With it
        // and the setting on, two pictures arrive as three instances and nothing is written to
        // standard error.
        QCOMPARE(exportDicomCommand(clinic.workstation(), kChart, kYmd, archive.address(), {}, outStream, errStream,
                                    &rendering),
                 0);
        errStream.flush();
        QVERIFY2(err.isEmpty(), qPrintable(err));

        const QJsonArray studies = archive.get(QStringLiteral("/studies")).array();
        QCOMPARE(studies.size(), 1);
        const QJsonArray instances = archive.get(QStringLiteral("/instances?expand")).array();
        QCOMPARE(instances.size(), 3);
        QMap<QString, QJsonObject> bySop;
        QString derivedId;
        QSet<QString> series;
        for (const QJsonValue& value : instances) {
            const QJsonObject instance = value.toObject();
            const QString id = instance[QStringLiteral("ID")].toString();
            const QJsonObject tags = archive.get(QStringLiteral("/instances/%1/simplified-tags").arg(id)).object();
            bySop.insert(tags[QStringLiteral("SOPInstanceUID")].toString(), tags);
            series << tags[QStringLiteral("SeriesInstanceUID")].toString();
            // The derived instance is found by its ImageType, and every other instance must be
            // ORIGINAL\PRIMARY. Each written double backslash is one backslash, the DICOM
            // separator between values.
            if (tags[QStringLiteral("ImageType")].toString() == QStringLiteral("DERIVED\\SECONDARY"))
                derivedId = id;
            else
                QCOMPARE(tags[QStringLiteral("ImageType")].toString(), QStringLiteral("ORIGINAL\\PRIMARY"));
        }
        QCOMPARE(series.size(), 3); // each picture's series, and the derived one of its own
        QVERIFY(!derivedId.isEmpty());
        const QJsonObject derived =
            archive.get(QStringLiteral("/instances/%1/simplified-tags").arg(derivedId)).object();
        // The derived object points to its source through the first SourceImageSequence item. That
        // UID must belong to a sent original and differ from the derived object's own, and the two
        // must share a study.
        const QString sourceSop = derived[QStringLiteral("SourceImageSequence")]
                                      .toArray()
                                      .at(0)
                                      .toObject()[QStringLiteral("ReferencedSOPInstanceUID")]
                                      .toString();
        QVERIFY(bySop.contains(sourceSop));
        QVERIFY(sourceSop != derived[QStringLiteral("SOPInstanceUID")].toString());
        const QJsonObject original = bySop.value(sourceSop);
        QCOMPARE(derived[QStringLiteral("StudyInstanceUID")].toString(),
                 original[QStringLiteral("StudyInstanceUID")].toString());
        // The original has 240 rows, while the derived object has 320 rows and 240 columns,
        // because the 90-degree turn swapped the sides of the 320x240 picture.
        QCOMPARE(original[QStringLiteral("Rows")].toString(), QStringLiteral("240"));
        QCOMPARE(derived[QStringLiteral("Rows")].toString(), QStringLiteral("320"));
        QCOMPARE(derived[QStringLiteral("Columns")].toString(), QStringLiteral("240"));

        // The originals are the filed streams; the derived pixels are the first picture turned
        // and brightened (mean difference within JPEG's loss).
        QImage filed;
        QCOMPARE(decodeJpeg(jpegs[0], filed), 0);
        // The expected pixels are the first filed JPEG, decoded and passed through applyRecipe.
        // Both images are converted to RGB888 so they can be compared byte for byte.
        const QImage expected = applyRecipe(filed, recipe).convertToFormat(QImage::Format_RGB888);
        QImage sent;
        QCOMPARE(decodeJpeg(archive.getRaw(QStringLiteral("/instances/%1/frames/0/raw").arg(derivedId)), sent), 0);
        sent = sent.convertToFormat(QImage::Format_RGB888);
        QCOMPARE(sent.size(), expected.size());
        // Sums absolute byte differences over every channel of every pixel. Dividing by width
        // times height times 3 gives the mean per byte, which must stay below 4 to allow for the
        // JPEG encoding of the derived picture.
        qint64 difference = 0;
        for (int y = 0; y < sent.height(); ++y)
            for (int x = 0; x < sent.width() * 3; ++x)
                difference += std::abs(int(sent.constScanLine(y)[x]) - int(expected.constScanLine(y)[x]));
        const double mean = double(difference) / (sent.width() * sent.height() * 3);
        QVERIFY2(mean < 4, qPrintable(QString::number(mean)));
        // The raw frame of each non-derived instance must be a filed stream. Exactly two matches
        // show that both originals went as filed.
        int originalsMatched = 0;
        for (const QJsonValue& value : instances) {
            const QString id = value.toObject()[QStringLiteral("ID")].toString();
            if (id == derivedId)
                continue;
            const QByteArray raw = archive.getRaw(QStringLiteral("/instances/%1/frames/0/raw").arg(id));
            originalsMatched += int(std::any_of(jpegs.cbegin(), jpegs.cend(),
                                                [&raw](const QByteArray& jpeg) { return sameJpegStream(raw, jpeg); }));
        }
        QCOMPARE(originalsMatched, 2);
    }

    // Failures reach each picture; nothing failed is counted as sent; a retry sends only
    // what failed.
    void reportsArchiveFailuresPerPicture()
    {
        // The store SCP refuses the picture whose memo is "REFUSE this". The report counts two
        // sent and one failed, the failure line carries the DICOM refusal status A700, and the SCP
        // stores two pictures.
        test::RefusingStoreScp archive;
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QString error;
        QVERIFY2(filePictures(clinic, {QStringLiteral("one"), QStringLiteral("REFUSE this"), QStringLiteral("three")},
                              error),
                 qPrintable(error));
        VisitDicomExport exporter(clinic.workstation().db(), dicomExportPlaces(clinic.workstation()));
        QList<VisitPicture> pictures;
        QVERIFY(exporter.visitPictures(kChart, kYmd, pictures, error));

        DicomArchive address;
        QVERIFY(parseDicomArchive(archive.address(), address));
        DicomStoreSender sender(address);
        DicomExportReport report = exporter.exportPictures(kChart, kYmd, pictures, sender);
        QCOMPARE(report.sentCount(), 2);
        QVERIFY(!report.complete());
        QCOMPARE(report.failedPictures().size(), 1);
        QCOMPARE(report.failedPictures()[0].memo, QStringLiteral("REFUSE this"));
        QVERIFY2(report.failureLines()[0].contains(QStringLiteral("A700")), qPrintable(report.failureLines()[0]));
        QCOMPARE(archive.storedCount(), 2);

        // The retry passes only the failed picture, with its memo changed so the SCP accepts it.
        // The new report covers that one picture, is complete, and the SCP's count reaches three.
        QList<VisitPicture> retry = report.failedPictures();
        retry[0].memo = QStringLiteral("accepted now");
        report = exporter.exportPictures(kChart, kYmd, retry, sender);
        QCOMPARE(report.pictures.size(), 1);
        QVERIFY(report.complete());
        QCOMPARE(archive.storedCount(), 3);
    }

    // Three ways an archive can be unusable, each paired with a fragment that every failure line
    // must contain. They are a running Orthanc called with the wrong AE title, a closed port, and
    // a port that accepts connections but never answers.
    void reportsUnusableArchive_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("association refused") << "refused" << "연결할 수 없습니다";
        QTest::newRow("nobody listens") << "closed" << "연결할 수 없습니다";
        QTest::newRow("no answer") << "silent" << "응답하지 않";
    }
    void reportsUnusableArchive()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QString error;
        QVERIFY2(filePictures(clinic, {QStringLiteral("a"), QStringLiteral("b")}, error), qPrintable(error));

        std::unique_ptr<test::OrthancServer> orthanc;
        QTcpServer silent;
        QString address;
        // The refused case keeps Orthanc's host and port but replaces its AE title, so the
        // association is rejected. Orthanc must afterwards hold no instances.
        if (kind == u"refused") {
            orthanc = std::make_unique<test::OrthancServer>();
            QVERIFY2(orthanc->ok(), qPrintable(orthanc->error()));
            address =
                orthanc->address().replace(QLatin1String(test::OrthancServer::kAeTitle), QStringLiteral("WRONGAE"));
        } else {
            // Listening without ever accepting: the connection is made, the association never answered.
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            // The address takes the form AE@host:port. Port 0 let the system pick a free port,
            // which serverPort reads back. For the closed case, the socket is then closed so
            // nothing listens on that port.
            address = QStringLiteral("ARCHIVE@127.0.0.1:%1").arg(silent.serverPort());
            if (kind == u"closed")
                silent.close();
        }
        DicomArchive archive;
        QVERIFY(parseDicomArchive(address, archive));
        // A 2-second deadline keeps the silent case short. Both pictures must fail and none may
        // count as sent.
        archive.timeoutSeconds = 2;
        DicomStoreSender sender(archive);
        VisitDicomExport exporter(clinic.workstation().db(), dicomExportPlaces(clinic.workstation()));
        QList<VisitPicture> pictures;
        QVERIFY(exporter.visitPictures(kChart, kYmd, pictures, error));
        const DicomExportReport report = exporter.exportPictures(kChart, kYmd, pictures, sender);
        QCOMPARE(report.pictures.size(), 2);
        QCOMPARE(report.sentCount(), 0);
        for (const QString& line : report.failureLines())
            QVERIFY2(line.contains(why), qPrintable(line));
        if (orthanc)
            QCOMPARE(orthanc->get(QStringLiteral("/instances")).array().size(), 0);
    }

    // An archive that accepts the association and then never answers, or trickles its
    // answers a byte at a time: the first picture's wait ends at the deadline with "no
    // answer", the rest of the visit is not tried over new associations, and every picture
    // keeps its own result.
    void silentArchiveCostsOneDeadline_data()
    {
        QTest::addColumn<int>("manner");
        QTest::newRow("never answers") << int(test::HostileDicomRelay::Manner::SilentAfterAssociation);
        QTest::newRow("trickles a byte every 300 ms")
            << int(test::HostileDicomRelay::Manner::TrickleAfterAssociation);
    }
    void silentArchiveCostsOneDeadline()
    {
        QFETCH(int, manner);
        test::RefusingStoreScp real;
        // The SCP's port is the part of its address after the last colon.
        const int realPort = real.address().section(u':', -1).toInt();
        // The relay stands between the exporter and the SCP and misbehaves in the row's manner;
        // 300 is the trickle interval in milliseconds that the row name gives.
        test::HostileDicomRelay relay(realPort, test::HostileDicomRelay::Manner(manner), 300);
        QVERIFY(relay.ok());
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QString error;
        QVERIFY2(filePictures(clinic, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, error),
                 qPrintable(error));
        VisitDicomExport exporter(clinic.workstation().db(), dicomExportPlaces(clinic.workstation()));
        QList<VisitPicture> pictures;
        QVERIFY(exporter.visitPictures(kChart, kYmd, pictures, error));

        DicomArchive archive;
        // The address uses the SCP's real AE title with the relay's port, so the association
        // succeeds through the relay before the answers stall.
        QVERIFY(parseDicomArchive(
            QStringLiteral("%1@127.0.0.1:%2").arg(QLatin1String(test::RefusingStoreScp::kAeTitle)).arg(relay.port()),
            archive));
        archive.timeoutSeconds = 2;
        DicomStoreSender sender(archive);
        QElapsedTimer clock;
        clock.start();
        const DicomExportReport report = exporter.exportPictures(kChart, kYmd, pictures, sender);
        const qint64 took = clock.elapsed();
        qInfo("three pictures to a silent archive took %lld ms", took);

        QCOMPARE(report.pictures.size(), 3);
        QCOMPARE(report.sentCount(), 0);
        const QStringList lines = report.failureLines();
        // Every picture gets its own line. The first carries the deadline message, and the other
        // two say they were not sent because the archive did not answer. A single relay connection
        // shows that no new association was tried for them.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains(QStringLiteral("응답하지 않습니다")), qPrintable(lines[0]));
        for (int i = 1; i < 3; ++i)
            QVERIFY2(lines[i].contains(QStringLiteral("응답하지 않아 보내지 않았습니다")), qPrintable(lines[i]));
        QCOMPARE(relay.connections(), 1);
        // One deadline of 2 s and the picture's travel time, never one per picture.
        QVERIFY2(took < 8000, qPrintable(QString::number(took)));
    }

    // The deadline is 10 s without a setting, and Dicom/AnswerSeconds in capture.ini replaces it.
    // The braces destroy the QSettings so its value is written before it is read back.
    void readsTheAnswerDeadlineFromTheSettings()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QCOMPARE(dicomArchiveFromSetup(clinic.workstation()).timeoutSeconds, 10);
        {
            QSettings settings(clinic.workstation().dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Dicom/AnswerSeconds"), 4);
        }
        QCOMPARE(dicomArchiveFromSetup(clinic.workstation()).timeoutSeconds, 4);
    }

    // Each row gives the command's expected exit code and a fragment of its message. The code is 1
    // for a visit without pictures or an unreachable archive, and 2 for a date not in YYYYMMDD
    // form or a chart number that would leave its folder.
    void commandRefusesWhatItCannotDo_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("ymd");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("visit without pictures") << kChart << "20260313"
                                                << "OUT" << 1 << "그림이 없습니다";
        QTest::newRow("date not a date") << kChart << "2026-03-12"
                                         << "OUT" << 2 << "YYYYMMDD";
        QTest::newRow("chart leaving its folder") << "../x" << kYmd << "OUT" << 2 << "챠트번호";
        QTest::newRow("archive unreachable") << kChart << kYmd << "AE@127.0.0.1:1" << 1 << "연결할 수 없습니다";
    }
    void commandRefusesWhatItCannotDo()
    {
        QFETCH(QString, chart);
        QFETCH(QString, ymd);
        QFETCH(QString, to);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QString error;
        QVERIFY2(filePictures(clinic, {QStringLiteral("a")}, error), qPrintable(error));
        test::TempFolder out;
        QString messages;
        // A destination of "OUT" is replaced by the path of a fresh temporary folder; other
        // destinations are passed as written.
        QCOMPARE(runCommand(clinic, chart, ymd, to == u"OUT" ? out.path() : to, messages), exitCode);
        QVERIFY2(messages.contains(message), qPrintable(messages));
        // Whatever the failure, no DICOMDIR may appear in the output folder.
        QVERIFY(!QFile::exists(out.file(QStringLiteral("DICOMDIR"))));
    }
};

// QTEST_GUILESS_MAIN supplies main() without a GUI application, since these tests show nothing on
// screen.
QTEST_GUILESS_MAIN(DicomExportTest)
#include "DicomExportTest.moc"
