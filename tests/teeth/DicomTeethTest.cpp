// Tooth tags in DICOM: the dental context groups' codes, an export to the test archive and
// the same object opened again into a capture slot.
#include "capture/CaptureSlots.h"
#include "capture/DicomSlotImport.h"
#include "capture/PictureFiler.h"
#include "capture/UndoStack.h"
#include "platform/dicom/DicomObject.h"
#include "platform/dicom/DicomToothCodes.h"
#include "platform/picture/PictureFile.h"
#include "records/ExportDicomCommand.h"
#include "support/ClinicFixture.h"
#include "support/DetailedPicture.h"
#include "support/MemorySlotHolders.h"
#include "support/MemorySlots.h"
#include "support/OrthancServer.h"
#include "teeth/SlotTeeth.h"
#include "teeth/ToothNumber.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTest>
#include <QTextStream>

using namespace ortivue;

namespace {

// Chart number and study date shared by both archive tests; the filing, the export and the import
// all use this same pair.
const QString kChart = QStringLiteral("3001");
const QString kYmd = QStringLiteral("20250607");

// Reads the whole file into memory, or returns an empty array when it cannot be opened, without
// saying why.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DicomTeethTest : public QObject {
    Q_OBJECT
private slots:
    void codesOfTheDentalContextGroups_data();
    void codesOfTheDentalContextGroups();
    void everyToothHasItsOwnCode();
    void teethRoundTripThroughTheArchive();
    void unknownCodesKeepThePictureAndAreTold();
};

// Each row pairs a coding scheme and code value with the FDI tooth expected back, where 0 means no
// tooth; the last four rows check scheme case, a known value under the wrong scheme, an unknown
// value and empty input.
void DicomTeethTest::codesOfTheDentalContextGroups_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("tooth");
    QTest::newRow("18 permanent") << "SCT"
                                  << "68085002" << 18;
    QTest::newRow("11 permanent") << "SCT"
                                  << "422653006" << 11;
    QTest::newRow("32 permanent") << "SCT"
                                  << "423331005" << 32;
    QTest::newRow("46 permanent") << "SCT"
                                  << "866005003" << 46;
    QTest::newRow("55 deciduous") << "SCT"
                                  << "27855007" << 55;
    QTest::newRow("81 deciduous") << "SCT"
                                  << "67834006" << 81;
    // The older SRT scheme maps to the same tooth as its SCT row, so the lookup accepts two
    // schemes for one tooth while codeOf hands out only one code.
    QTest::newRow("55 older code") << "SRT"
                                   << "T-54650" << 55;
    QTest::newRow("scheme in lower case") << "sct"
                                          << "866005003" << 46;
    QTest::newRow("code of another scheme") << "SRT"
                                            << "866005003" << 0;
    QTest::newRow("no tooth") << "SCT"
                              << "12345" << 0;
    QTest::newRow("empty") << ""
                           << "" << 0;
}

void DicomTeethTest::codesOfTheDentalContextGroups()
{
    QFETCH(QString, scheme);
    QFETCH(QString, value);
    QFETCH(int, tooth);
    QCOMPARE(DicomToothCodes::toothOf(scheme, value), tooth);
    // The reverse check runs only for SCT rows with a tooth: codeOf returns SCT codes, so the SRT
    // row would differ, and the exact comparison also skips the lower-case "sct" row.
    if (tooth != 0 && scheme == QLatin1String("SCT"))
        QCOMPARE(DicomToothCodes::codeOf(tooth).value, value);
}

void DicomTeethTest::everyToothHasItsOwnCode()
{
    QSet<QString> codes;
    // Walks both dentitions in chart order; each tooth needs a non-empty SCT code whose meaning
    // names its kind and which maps back to that same tooth.
    for (const bool deciduous : {false, true}) {
        for (int tooth : ToothNumber::chartOrder(deciduous)) {
            const DicomCode code = DicomToothCodes::codeOf(tooth);
            QVERIFY2(!code.isEmpty(), qPrintable(QString::number(tooth)));
            QCOMPARE(code.scheme, QStringLiteral("SCT"));
            QVERIFY(code.meaning.contains(deciduous ? QStringLiteral("Deciduous") : QStringLiteral("tooth")));
            QCOMPARE(DicomToothCodes::toothOf(code.scheme, code.value), tooth);
            codes.insert(code.value);
        }
    }
    // 52 values are 32 permanent plus 20 deciduous teeth, so the set stays that large only if no
    // two teeth share a code.
    QCOMPARE(codes.size(), 52);
    // Each of these lies just outside an FDI range (0, 10, 19, 56, 90), so none may get a code.
    for (int notTooth : {0, 10, 19, 56, 90})
        QVERIFY(DicomToothCodes::codeOf(notTooth).isEmpty());
}

// Files two pictures of one visit with only slot 1 tagged, exports the visit to the test archive,
// then downloads each stored object and imports it back into a capture slot.
void DicomTeethTest::teethRoundTripThroughTheArchive()
{
    test::OrthancServer archive;
    QVERIFY2(archive.ok(), qPrintable(archive.error()));
    test::ClinicFixture clinic(test::Backend::Sqlite);
    QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
    Workstation& ws = clinic.workstation();
    {
        test::MemorySlots captureSlots(ws.capture);
        const QString source = QDir(clinic.dataDir()).filePath(QStringLiteral("source.jpg"));
        QVERIFY(test::writeDetailedJpeg(source, QSize(320, 240)));
        // Both slots get the same JPEG, so the only difference between the two exported objects is
        // the tooth tagging of slot 1.
        captureSlots.loadSlotPictures({{1, source}, {2, source}});
        ws.capture.newPictureIn(1);
        ws.capture.newPictureIn(2);
        QString problem;
        // The teeth go in as 46, 11, 55, but the final comparison expects 11, 46, 55, so the
        // stored order does not follow the order given.
        QVERIFY(setSlotTeeth(ws, 1, {46, 11, 55}, problem));
        PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, FilingPlaces::of(ws));
        QVERIFY(filer.file({kChart, QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled());
    }
    QString out;
    QTextStream stream(&out);
    // Output and errors share one stream; exit code 0 is expected for a complete export.
    QCOMPARE(exportDicomCommand(ws, kChart, kYmd, archive.address(), {}, stream, stream), 0);

    const QJsonArray instances = archive.get(QStringLiteral("/instances")).array();
    // One archive instance per filed slot.
    QCOMPARE(instances.size(), 2);
    QList<QList<int>> found;
    int slot = 0;
    for (const QJsonValue& instance : instances) {
        // Each instance id from the list is fetched as a raw file and written to the data folder
        // as `<id>.dcm` for the import to read.
        const QString path = QDir(clinic.dataDir()).filePath(instance.toString() + QStringLiteral(".dcm"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive.getRaw(QStringLiteral("/instances/%1/file").arg(instance.toString())));
        file.close();

        // Opened again into the capture window's slots, as a file from another clinic.
        for (int s = 0; s < CaptureState::kSlots; ++s)
            ws.capture.clearSlot(s);
        ws.capture.Cur_ChtNo = kChart;
        // Holders, undo stack and slot rules are made fresh for each instance, so nothing from the
        // first import carries into the second.
        test::MemorySlotHolders holders;
        UndoStack undo;
        CaptureSlots rules(ws, holders, undo);
        slot = importDicomIntoSlot(ws, rules, path);
        QCOMPARE(slot, 1);
        found << ws.capture.teeth[slot];
    }
    // The test does not rely on the order in which the archive lists instances, so the tooth lists
    // are sorted first; the empty list sorts before `{11, 46, 55}`.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, (QList<QList<int>>{{}, {11, 46, 55}}));
    // Both objects hold only known tooth codes, so no question may have been asked.
    QVERIFY(clinic.asker().questions().isEmpty()); // nothing unknown to tell
}

// Builds a DICOM object from a JPEG tagged with tooth 21, then appends a second anatomic structure
// that is not a tooth; the import must keep the picture and the tooth and report the other code
// once.
void DicomTeethTest::unknownCodesKeepThePictureAndAreTold()
{
    test::ClinicFixture clinic(test::Backend::Sqlite);
    QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
    Workstation& ws = clinic.workstation();
    const QString jpeg = QDir(clinic.dataDir()).filePath(QStringLiteral("sensor.jpg"));
    QVERIFY(test::writeDetailedJpeg(jpeg, QSize(200, 150)));
    DicomPictureFields fields;
    fields.patientId = kChart;
    fields.studyDate = kYmd;
    fields.studyUid = QStringLiteral("1.2.3.4");
    fields.seriesUid = QStringLiteral("1.2.3.4.1");
    fields.sopUid = QStringLiteral("1.2.3.4.1.1");
    fields.contentTime = QDateTime::currentDateTime();
    fields.teeth = {21};
    DicomObject object;
    QString error;
    QVERIFY2(DicomObject::fromJpeg(readAll(jpeg), fields, object, error), qPrintable(error));
    // A second structure that is no tooth, as another vendor's sensor may write.
    DcmItem* item = nullptr;
    // In DCMTK an item number of -2 creates a new item and appends it at the end of the sequence,
    // so the tooth item written by fromJpeg stays first.
    QVERIFY(
        object.file().getDataset()->findOrCreateSequenceItem(DCM_PrimaryAnatomicStructureSequence, item, -2).good());
    item->putAndInsertString(DCM_CodeValue, "91609006");
    item->putAndInsertString(DCM_CodingSchemeDesignator, "SCT");
    item->putAndInsertString(DCM_CodeMeaning, "Mandible");
    const QString path = QDir(clinic.dataDir()).filePath(QStringLiteral("sensor.dcm"));
    // Saves with the JPEG Baseline (Process 1) transfer syntax.
    QVERIFY(object.file().saveFile(QFile::encodeName(path).constData(), EXS_JPEGProcess1).good());

    test::MemorySlotHolders holders;
    UndoStack undo;
    CaptureSlots rules(ws, holders, undo);
    const int slot = importDicomIntoSlot(ws, rules, path);
    QCOMPARE(slot, 1);
    QVERIFY(holders.pictures[1].holdsPicture());
    QCOMPARE(ws.capture.teeth[1], QList<int>{21});
    // Exactly one question is expected; it names the unknown code as scheme, colon, value, space
    // and meaning.
    QCOMPARE(clinic.asker().questions().size(), 1);
    QVERIFY(clinic.asker().questions().first().text.contains(QStringLiteral("SCT:91609006 Mandible")));
    QVERIFY(clinic.asker().questions().first().text.contains(QStringLiteral("무시")));
}

QTEST_GUILESS_MAIN(DicomTeethTest)
#include "DicomTeethTest.moc"
