/*
 * Drives the visit picker and the capture window against a fixture clinic to check DICOM sending
 * and opening. The picker tests file five pictures of one visit, point the setup at a
 * RefusingStoreScp through archiveSetup, and answer each question from a queue on the fixture's
 * asker, in order; the archive's stored count shows what got through. The capture tests write a
 * DICOM photograph with writeDicomPhoto and open it into a slot, then check which questions were
 * asked and whether slot 1 was filled.
 */
#include "capture/frmCaptureOnly.h"
#include "platform/dicom/DicomObject.h"
#include "platform/video/StandardDeviceRegistry.h"
#include "records/DicomSettings.h"
#include "viewer/frmChtNoSer.h"
#include "support/ClinicFixture.h"
#include "support/FiledVisit.h"
#include "support/MemorySlots.h"
#include "support/RefusingStoreScp.h"

#include <dcmtk/dcmdata/dcfilefo.h>

#include <QBuffer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

// Chart number and study date shared by the filed visit and the written photographs; the picker's
// picture names are built from both.
const QString kChart = QStringLiteral("1001");
const QString kYmd = QStringLiteral("20260312");

// Splits an archive address into AE title, host and port with parseDicomArchive and hands them
// back as setup code and value pairs, the form in which ClinicFixture takes its setup.
QList<QPair<int, QString>> archiveSetup(const QString& address)
{
    DicomArchive archive;
    parseDicomArchive(address, archive);
    return {{DicomSetupCode::ArchiveAeTitle, archive.calledAeTitle},
            {DicomSetupCode::ArchiveHost, archive.host},
            {DicomSetupCode::ArchivePort, QString::number(archive.port)}};
}

// A DICOM photograph of patient `chartNo`, made the way the export makes them.
bool writeDicomPhoto(const QString& path, const QString& chartNo)
{
    // The pattern picture is JPEG-encoded into memory first; a failed encode makes the helper
    // return false, so the caller's QVERIFY stops before anything is opened.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!test::patternPicture(1, QSize(64, 48)).image().save(&buffer, "JPEG"))
        return false;
    DicomPictureFields fields;
    fields.patientId = chartNo;
    // This name differs from the one filed for the visit, and the other-patient question is
    // expected to quote it.
    fields.patientName = QStringLiteral("남궁민");
    fields.studyDate = kYmd;
    fields.studyUid = QStringLiteral("1.2.3");
    fields.seriesUid = QStringLiteral("1.2.3.1");
    fields.sopUid = QStringLiteral("1.2.3.1.1");
    DicomObject object;
    QString error;
    // Saved under the JPEG baseline transfer syntax EXS_JPEGProcess1; success needs both the
    // conversion and the save to succeed.
    return DicomObject::fromJpeg(jpeg, fields, object, error) &&
           object.file().saveFile(QFile::encodeName(path).constData(), EXS_JPEGProcess1).good();
}

} // namespace

class DicomSendWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The visit picker sends the chosen visit; a refused picture is told by name, and a
    // retry sends that picture alone.
    void visitPickerSendsTheChosenVisit()
    {
        // Of the five pictures filed below, the third, REFUSE, is the one the questions later
        // report as refused.
        test::RefusingStoreScp archive;
        ClinicFixture clinic(Backend::Sqlite, archiveSetup(archive.address()));
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QString error;
        QVERIFY2(test::fileVisitPictures(clinic, kChart, QStringLiteral("홍길동"), kYmd, {"a", "b", "REFUSE", "d", "e"},
                                         error),
                 qPrintable(error));
        CaptureState state;
        test::MemorySlots captureSlots(state);
        frmChtNoSer picker(clinic.workstation(), captureSlots);
        picker.show();
        picker.chartNoBox()->setText(kChart);
        picker.listDates();
        // Row 0 is the all-dates row, so row 1 is the filed visit.
        picker.dateGrid()->setCurrentCell(1, 0);

        // Answers are taken in queue order: Retry answers the first report of a refused picture,
        // and Cancel answers the report that follows the retry.
        clinic.asker().queueAnswer(AskAnswer::Retry);
        clinic.asker().queueAnswer(AskAnswer::Cancel);
        QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("dicomSendButton")), Qt::LeftButton);
        const QList<Question> questions = clinic.asker().questions();
        QCOMPARE(questions.size(), 2);
        // One picture of five is reported as refused, by a name built from chart number, date and
        // its place in the visit: 1001, a dot, 20260312, then 3 for the third picture.
        QVERIFY2(questions[0].text.contains(QStringLiteral("5장 중 1장")), qPrintable(questions[0].text));
        QVERIFY2(questions[0].text.contains(kChart + QStringLiteral(".") + kYmd + QStringLiteral("3")),
                 qPrintable(questions[0].text));
        // The retry was refused as well, so the second report again counts one of five.
        QVERIFY2(questions[1].text.contains(QStringLiteral("5장 중 1장")), qPrintable(questions[1].text));
        // Four are stored: the five less the refused one, which the retry did not add.
        QCOMPARE(archive.storedCount(), 4);

        // Pictures picked in the list go alone.
        clinic.asker().clear();
        // Items 0 and 4 are the first and fifth pictures, so neither is the refused one.
        picker.pictureList()->item(0)->setSelected(true);
        picker.pictureList()->item(4)->setSelected(true);
        picker.sendToArchive();
        // A single message reports the two pictures, and both reach the archive: 4 + 2 = 6.
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY2(clinic.asker().questions()[0].text.startsWith(QStringLiteral("2장의 그림을")),
                 qPrintable(clinic.asker().questions()[0].text));
        QCOMPARE(archive.storedCount(), 6);

        // The all-dates row names no visit.
        clinic.asker().clear();
        // With the all-dates row current, only a message comes up and nothing is sent, so the
        // count stays at 6.
        picker.dateGrid()->setCurrentCell(0, 0);
        picker.sendToArchive();
        QCOMPARE(clinic.asker().questions().size(), 1);
        QCOMPARE(archive.storedCount(), 6);
    }

    // This fixture gets no archive setup, so sending must stop with one message that mentions the
    // AE title setting.
    void visitPickerTellsWhenNoArchiveIsSet()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QString error;
        QVERIFY(test::fileVisitPictures(clinic, kChart, QStringLiteral("홍길동"), kYmd, {"a"}, error));
        CaptureState state;
        test::MemorySlots captureSlots(state);
        frmChtNoSer picker(clinic.workstation(), captureSlots);
        picker.chartNoBox()->setText(kChart);
        picker.listDates();
        picker.dateGrid()->setCurrentCell(1, 0);
        picker.sendToArchive();
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY2(clinic.asker().questions()[0].text.contains(QStringLiteral("AE 타이틀")),
                 qPrintable(clinic.asker().questions()[0].text));
    }

    // A DICOM file of another patient goes into a slot only when the user agrees.
    void captureWindowOpensDicomIntoASlot_data()
    {
        // Each row gives the patient written into the file, the queued answer, how many questions
        // are expected and whether a slot should be filled.
        QTest::addColumn<QString>("filePatient");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("filled");
        // For the same patient no question is asked, so the queued Yes is never used.
        QTest::newRow("same patient") << kChart << int(AskAnswer::Yes) << 0 << true;
        QTest::newRow("other patient, agreed") << "7777" << int(AskAnswer::Yes) << 1 << true;
        QTest::newRow("other patient, refused") << "7777" << int(AskAnswer::No) << 1 << false;
    }
    void captureWindowOpensDicomIntoASlot()
    {
        QFETCH(QString, filePatient);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(bool, filled);
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::TempFolder folder;
        const QString file = folder.file(QStringLiteral("sensor.dcm"));
        QVERIFY(writeDicomPhoto(file, filePatient));

        QSettings deviceSettings(folder.file(QStringLiteral("device.ini")), QSettings::IniFormat);
        StandardDeviceRegistry devices(StandardDeviceRegistry::V4l2::Exclude);
        frmCaptureOnly window(clinic.workstation(), devices, deviceSettings, {});
        // The file's patient is compared against this current chart number; it is set after the
        // window is made.
        clinic.workstation().capture.Cur_ChtNo = kChart;
        clinic.asker().queueAnswer(AskAnswer(answer));
        // The returned slot is 0 when nothing was filled.
        const int slot = window.openDicomFile(file);
        QCOMPARE(clinic.asker().questions().size(), questions);
        if (questions > 0)
            QVERIFY(clinic.asker().questions()[0].text.contains(QStringLiteral("남궁민")));
        QCOMPARE(slot != 0, filled);
        // Slot 1 is the one expected to take the picture; its Pic_In flag becomes kTrue only when
        // it is filled.
        QCOMPARE(clinic.workstation().capture.Pic_In[1] == kTrue, filled);
    }

    void captureWindowTellsWhyAFileCannotOpen()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::TempFolder folder;
        const QString file = folder.file(QStringLiteral("broken.dcm"));
        QVERIFY(writeDicomPhoto(file, kChart));
        // Cutting the valid file down to 200 bytes leaves something that cannot be opened as a
        // photograph, so openDicomFile returns 0.
        QFile::resize(file, 200);
        QSettings deviceSettings(folder.file(QStringLiteral("device.ini")), QSettings::IniFormat);
        StandardDeviceRegistry devices(StandardDeviceRegistry::V4l2::Exclude);
        frmCaptureOnly window(clinic.workstation(), devices, deviceSettings, {});
        QCOMPARE(window.openDicomFile(file), 0);
        QCOMPARE(clinic.asker().questions().size(), 1);
        // The message names the file first, then a colon, then the reason.
        QVERIFY(clinic.asker().questions()[0].text.startsWith(QStringLiteral("broken.dcm:")));
    }
};

// QTEST_MAIN builds a full application, because these tests show real widgets.
QTEST_MAIN(DicomSendWindowTest)
#include "DicomSendWindowTest.moc"
