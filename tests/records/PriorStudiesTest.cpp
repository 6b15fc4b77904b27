/*
 * Runs prior-study lookup and retrieval against a real Orthanc archive, and tests the windows that
 * use them. initTestCase starts one shared archive and fills it with the kStudies objects through
 * the storescu program; without Orthanc the whole class is skipped. queryStudies lists a patient's
 * studies, PriorStudyCache::fetch brings a study's files into a folder for that study, and
 * frmPriorStudies ties both to the bookmark window. Some tests start their own archive, a hostile
 * relay or a DicomMoveReceiver, and each fetch test uses its own temporary cache root.
 */
#include "capture/BookmarkCopies.h"
#include "capture/frmBookMark.h"
#include "platform/dicom/DicomMoveReceiver.h"
#include "platform/dicom/DicomStudyQuery.h"
#include "platform/picture/PictureFile.h"
#include "records/DicomSettings.h"
#include "records/PriorStudyCache.h"
#include "records/frmPriorStudies.h"
#include "viewer/frmChtNoSer.h"
#include "workstation/Class_Setup.h"
#include "widgets/PictureBox.h"
#include "support/ClinicFixture.h"
#include "support/HostileDicomRelay.h"
#include "support/MemorySlots.h"
#include "support/OrthancServer.h"
#include "support/TempFolder.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTableWidget>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

// One study to store: its patient, study UID, date, description and how many pictures writePicture
// makes for it.
struct StoredStudy {
    const char* chartNo;
    const char* uid;
    const char* date;
    const char* description;
    int pictures;
};

// Two studies for P100 and one for P200, six pictures in all; the newer P100 study has two
// pictures and the older one has three.
const StoredStudy kStudies[] = {
    {"P100", "1.2.826.0.1.3680043.2.1143.100.1", "20240105", "파노라마", 3},
    {"P100", "1.2.826.0.1.3680043.2.1143.100.2", "20250310", "구강 사진", 2},
    {"P200", "1.2.826.0.1.3680043.2.1143.200.1", "20250311", "다른 환자", 1},
};

// A small grey secondary-capture picture whose level tells it from the others.
bool writePicture(const QString& path, const StoredStudy& study, int number)
{
    DcmFileFormat file;
    DcmDataset* data = file.getDataset();
    data->putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    data->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    // Each picture's SOP instance UID is the study UID with .9. and the picture number appended,
    // and its series UID is the study UID with .9 appended, so all pictures of a study share one
    // series.
    const QByteArray sop = QByteArray(study.uid) + ".9." + QByteArray::number(number);
    data->putAndInsertString(DCM_SOPInstanceUID, sop.constData());
    data->putAndInsertString(DCM_StudyInstanceUID, study.uid);
    data->putAndInsertString(DCM_SeriesInstanceUID, (QByteArray(study.uid) + ".9").constData());
    data->putAndInsertString(DCM_PatientID, study.chartNo);
    data->putAndInsertString(DCM_PatientName, "Test^Patient");
    data->putAndInsertString(DCM_StudyDate, study.date);
    data->putAndInsertString(DCM_StudyTime, "101500");
    data->putAndInsertString(DCM_StudyDescription, study.description);
    data->putAndInsertString(DCM_Modality, "IO");
    data->putAndInsertString(DCM_InstanceNumber, QByteArray::number(number).constData());
    // One unsigned 8-bit grey sample per pixel, 32 rows by 48 columns, so loaded pictures measure
    // 48 wide by 32 high.
    data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data->putAndInsertUint16(DCM_Rows, 32);
    data->putAndInsertUint16(DCM_Columns, 48);
    data->putAndInsertUint16(DCM_BitsAllocated, 8);
    data->putAndInsertUint16(DCM_BitsStored, 8);
    data->putAndInsertUint16(DCM_HighBit, 7);
    data->putAndInsertUint16(DCM_PixelRepresentation, 0);
    // A window that leaves the levels as they are, so each picture shows its own.
    data->putAndInsertString(DCM_WindowCenter, "128");
    data->putAndInsertString(DCM_WindowWidth, "256");
    // Every pixel holds 40 times the picture number: 40, 80 and 120 for the three pictures of the
    // first study, which the retrieval test reads back.
    QByteArray pixels(32 * 48, char(40 * number));
    data->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8*>(pixels.constData()), pixels.size());
    // Saved uncompressed as explicit little endian.
    return file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good();
}

bool sendWithStorescu(const QString& calledAe, int port, const QStringList& files, const QString& callingAe = {})
{
    QProcess storescu;
    storescu.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("-aec"), calledAe};
    if (!callingAe.isEmpty())
        arguments << QStringLiteral("-aet") << callingAe;
    storescu.start(QStringLiteral("storescu"), arguments + QStringList{QStringLiteral("127.0.0.1"), QString::number(port)} + files);
    return storescu.waitForFinished(60000) && storescu.exitStatus() == QProcess::NormalExit && storescu.exitCode() == 0;
}

// Builds archive settings from an address written AE@host:port, with a short timeout so failing
// cases end quickly.
DicomArchive archiveOf(const QString& address, int seconds = 5)
{
    DicomArchive archive;
    parseDicomArchive(address, archive);
    archive.timeoutSeconds = seconds;
    return archive;
}

// The studies sent into `archive` by storescu, as a sensor's program would leave them.
bool storeStudies(test::OrthancServer& archive)
{
    // The objects are written into a temporary folder and sent in one storescu call; any failed
    // write returns before sending.
    test::TempFolder objects;
    QStringList files;
    for (const StoredStudy& study : kStudies)
        for (int n = 1; n <= study.pictures; ++n) {
            // File names join the study UID and the picture number, so no two objects share a
            // name.
            files << objects.file(QStringLiteral("%1-%2.dcm").arg(QString::fromLatin1(study.uid)).arg(n));
            if (!writePicture(files.last(), study, n))
                return false;
        }
    // Sent by calling the archive's AE title on its DICOM port.
    return sendWithStorescu(QLatin1String(test::OrthancServer::kAeTitle), archive.dicomPort(), files);
}

int freePort()
{
    // Listening on port 0 lets the system choose a free local port. The probe closes at return,
    // leaving the port free for the caller, and 0 comes back if listening fails.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

class PriorStudiesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::OrthancServer> orthanc_;

    // Writes the archive's AE title, host and port into the workstation setup, then a three-second
    // answer time under Dicom/AnswerSeconds in capture.ini.
    static void pointAtArchive(Workstation& ws, const QString& address)
    {
        const DicomArchive archive = archiveOf(address);
        ws.currentSetup().setSetup(DicomSetupCode::ArchiveAeTitle, archive.calledAeTitle);
        ws.currentSetup().setSetup(DicomSetupCode::ArchiveHost, archive.host);
        ws.currentSetup().setSetup(DicomSetupCode::ArchivePort, QString::number(archive.port));
        QSettings settings(ws.dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Dicom/AnswerSeconds"), 3);
    }

private Q_SLOTS:
    // The archive holds the studies as a sensor's program would leave them: sent by storescu.
    void initTestCase()
    {
        // Without Orthanc, the whole class is skipped with the reason as its message.
        if (const QString why = test::orthancUnavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        // Every test that uses orthanc_ shares this archive and the studies stored in it here.
        orthanc_ = std::make_unique<test::OrthancServer>(test::OrthancServer::WithQueries{});
        QVERIFY2(orthanc_->ok(), qPrintable(orthanc_->error()));
        QVERIFY(storeStudies(*orthanc_));
    }

    void queryListsThePatientsStudiesNewestFirst_data()
    {
        QTest::addColumn<QString>("chartNo");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QList<int>>("counts");
        // P100's studies come newest first: 20250310 with two pictures, then 20240105 with three.
        QTest::newRow("two studies") << "P100" << QStringList{"20250310", "20240105"} << QList<int>{2, 3};
        QTest::newRow("another patient") << "P200" << QStringList{"20250311"} << QList<int>{1};
        // A patient with no studies gives an empty list, and the query still succeeds.
        QTest::newRow("nobody") << "P999" << QStringList{} << QList<int>{};
    }
    void queryListsThePatientsStudiesNewestFirst()
    {
        QFETCH(QString, chartNo);
        QFETCH(QStringList, dates);
        QFETCH(QList<int>, counts);
        QList<ArchiveStudy> studies;
        QString error;
        QVERIFY2(queryStudies(archiveOf(orthanc_->address()), chartNo, studies, error), qPrintable(error));
        QStringList foundDates;
        QList<int> foundCounts;
        for (const ArchiveStudy& study : studies) {
            foundDates << study.date;
            foundCounts << study.instanceCount;
        }
        QCOMPARE(foundDates, dates);
        QCOMPARE(foundCounts, counts);
        if (chartNo == u"P100") {
            QCOMPARE(studies[0].description, QStringLiteral("구강 사진"));
            QCOMPARE(studies[0].modalities, QStringLiteral("IO"));
            // The StudyTime 101500 comes back as hours and minutes, 10:15.
            QCOMPARE(studies[0].time, QStringLiteral("10:15"));
        }
    }

    // Each picture arrives with its own pixels, under names of our own, and only whole.
    void retrievalBringsTheWholeStudyIntoTheCache()
    {
        test::TempFolder cacheRoot;
        const PriorStudyCache cache(cacheRoot.path());
        QStringList files;
        QString error;
        const StoredStudy& study = kStudies[0];
        // kStudies[0] is the older P100 study, the one with three pictures.
        QVERIFY2(cache.fetch(archiveOf(orthanc_->address()), study.chartNo, study.uid, files, error), qPrintable(error));
        QCOMPARE(files.size(), 3);
        QList<int> levels;
        for (const QString& file : files) {
            // Every file lies inside that study's folder in the cache.
            QVERIFY(file.startsWith(cache.studyFolder(study.chartNo, study.uid) + u'/'));
            Picture picture;
            QCOMPARE(loadPictureFile(file, picture), 0);
            QCOMPARE(picture.size(), QSize(48, 32));
            // The grey level at one pixel tells which picture a file holds.
            levels << qGray(picture.image().pixel(10, 10));
        }
        std::sort(levels.begin(), levels.end());
        QCOMPARE(levels.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(qAbs(levels[i] - 40 * (i + 1)) <= 2, qPrintable(QString::number(levels[i])));
        // No receiving folder is left beside the study folder after a successful fetch.
        QVERIFY(!QFileInfo::exists(cache.studyFolder(study.chartNo, study.uid) + QStringLiteral(".receiving")));

        // Asked again, the cached study is used as it is: the archive is not needed.
        QStringList again;
        // Nothing answers on port 1, so this fetch can only succeed from the cache.
        QVERIFY2(cache.fetch(archiveOf(QStringLiteral("NOBODY@127.0.0.1:1")), study.chartNo, study.uid, again, error),
                 qPrintable(error));
        QCOMPARE(again.size(), 3);
    }

    // An archive that goes silent mid-retrieval, one that refuses retrievals and names that
    // would leave the cache: a Korean message, and neither a study folder nor its
    // half-received files left behind.
    void brokenRetrievalLeavesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("chartNo");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("why");
        // kStudies[1] is the newer P100 study; each row gives a fragment of the Korean error
        // message it expects.
        QTest::newRow("silent archive") << "silent" << "P100" << kStudies[1].uid << "응답하지 않";
        QTest::newRow("archive refusing retrievals") << "refusing" << "P100" << kStudies[1].uid << "끊겼습니다";
        // Chart numbers and UIDs that work as relative paths must be turned down, with nothing
        // written outside the cache root.
        QTest::newRow("chart number leaving the cache") << "plain" << "../P100" << kStudies[1].uid << "챠트번호";
        QTest::newRow("UID leaving the cache") << "plain" << "P100" << "../../etc" << "UID";
        QTest::newRow("unknown study") << "plain" << "P100" << "1.2.3.4.5" << "보내지 못했습니다";
    }
    void brokenRetrievalLeavesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, chartNo);
        QFETCH(QString, uid);
        QFETCH(QString, why);
        std::unique_ptr<test::HostileDicomRelay> relay;
        std::unique_ptr<test::OrthancServer> refusing;
        QString address = orthanc_->address();
        if (kind == u"silent") {
            // The relay forwards to the shared archive and falls silent once the association is
            // made; the address then points at the relay's port.
            relay = std::make_unique<test::HostileDicomRelay>(orthanc_->dicomPort(),
                                                               test::HostileDicomRelay::Manner::SilentAfterAssociation);
            QVERIFY(relay->ok());
            address = QStringLiteral("%1@127.0.0.1:%2").arg(QLatin1String(test::OrthancServer::kAeTitle)).arg(relay->port());
        } else if (kind == u"refusing") {
            refusing = std::make_unique<test::OrthancServer>(); // knows no caller, so serves none
            QVERIFY2(refusing->ok(), qPrintable(refusing->error()));
            address = refusing->address();
        }
        test::TempFolder cacheRoot;
        const PriorStudyCache cache(cacheRoot.path());
        QStringList files;
        QString error;
        // A two-second timeout keeps the silent case short.
        QVERIFY(!cache.fetch(archiveOf(address, 2), chartNo, uid, files, error));
        QVERIFY(files.isEmpty());
        QVERIFY2(error.contains(why), qPrintable(error));
        QDir root(cacheRoot.path());
        // Hidden entries are listed too, and any entry left at the cache root must have nothing in
        // it.
        const QStringList left = root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& entry : left)
            QVERIFY2(QDir(root.filePath(entry)).isEmpty(), qPrintable(entry));
    }

    // From the window: the studies are listed beside the window's work, the chosen ones
    // fetched and shown in the bookmark window after what it already holds, and nothing is
    // filed.
    void chosenStudiesArriveInTheBookmarkWindow()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        Workstation& ws = clinic.workstation();
        // The shared archive goes into the workstation setup, which is all the window is given
        // besides the chart number.
        pointAtArchive(ws, orthanc_->address());
        BookmarkCopies copies;
        frmBookMark bookmarks(ws, copies, frmBookMark::Links{});
        QStringList delivered;
        // The callback records what the window delivers and appends it to the bookmark window.
        frmPriorStudies window(ws, QStringLiteral("P100"), [&](const QStringList& files) {
            delivered = files;
            bookmarks.appendFiles(files);
        });
        QSignalSpy listed(&window, &frmPriorStudies::studiesListed);
        window.show();
        // The studies are listed asynchronously, and studiesListed signals when listing is done.
        QVERIFY(listed.wait(15000));
        QCOMPARE(window.studyGrid()->rowCount(), 2);
        // Dates are shown with dashes, and row 0 holds the newest study.
        QCOMPARE(window.studyGrid()->item(0, 0)->text(), QStringLiteral("2025-03-10"));
        // Column 4 of row 1 is the older study's picture count.
        QCOMPARE(window.studyGrid()->item(1, 4)->text(), QStringLiteral("3"));
        QVERIFY(window.fetchButton()->isEnabled());

        window.studyGrid()->selectAll();
        QSignalSpy ended(&window, &frmPriorStudies::fetchEnded);
        QTest::mouseClick(window.fetchButton(), Qt::LeftButton);
        QVERIFY(ended.wait(30000));
        // Both studies are fetched: 2 + 3 = 5 files.
        QCOMPARE(delivered.size(), 5);
        QVERIFY(clinic.asker().questions().isEmpty());
        // The bookmark window lists exactly the delivered files, in the same order, and each of
        // its five slots holds a picture.
        QCOMPARE(bookmarks.list().entries(), delivered);
        for (int k = 0; k < 5; ++k)
            QVERIFY2(bookmarks.BookMarkPic(k)->holdsPicture(), qPrintable(QString::number(k)));
        // The capture table stays empty: retrieved pictures are shown but not filed.
        QCOMPARE(clinic.registerTable().value(QStringLiteral("select count(*) from capture")).toInt(), 0);
    }

    // The visit picker's button asks for the typed patient's studies; without a chart
    // number it says what is missing.
    void visitPickerOpensThePatientsStudies()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::MemorySlots captureSlots(clinic.workstation().capture);
        frmChtNoSer picker(clinic.workstation(), captureSlots);
        // The button starts disabled. A disabled QPushButton ignores clicks, and the clicks below
        // reach the handler, so installing the callback enables the button.
        QVERIFY(!picker.priorStudiesButton()->isEnabled());
        QStringList asked;
        picker.setShowPriorStudies([&asked](const QString& chartNo) { asked << chartNo; });
        picker.show();
        QTest::mouseClick(picker.priorStudiesButton(), Qt::LeftButton);
        // With the chart-number box empty, the callback is not called and one message says what is
        // missing.
        QVERIFY(asked.isEmpty());
        QCOMPARE(clinic.asker().questions().size(), 1);
        picker.chartNoBox()->setText(QStringLiteral("P100"));
        QTest::mouseClick(picker.priorStudiesButton(), Qt::LeftButton);
        // Once a chart number is typed, the callback gets exactly that number.
        QCOMPARE(asked, QStringList{QStringLiteral("P100")});
    }

    // An archive that sends studies by C-MOVE to the workstation's own storage service: the
    // study arrives whole in the cache all the same.
    void retrievalByMoveToOurOwnService()
    {
        // The free port is where the workstation's own storage service will listen, and the
        // archive is told that ORTIVUE is found there.
        const int port = freePort();
        test::OrthancServer archive(test::OrthancServer::WithQueries{QStringLiteral("ORTIVUE"), port});
        QVERIFY2(archive.ok(), qPrintable(archive.error()));
        QVERIFY(storeStudies(archive));
        test::TempFolder cacheRoot;
        const PriorStudyCache cache(cacheRoot.path());
        QStringList files;
        QString error;
        const StoredStudy& study = kStudies[0];
        // StudyRetrieval is built from true and the same port the archive was given for ORTIVUE.
        QVERIFY2(cache.fetch(archiveOf(archive.address()), study.chartNo, study.uid, files, error,
                             StudyRetrieval{true, port}),
                 qPrintable(error));
        QCOMPARE(files.size(), 3);
        for (const QString& file : files) {
            Picture picture;
            QCOMPARE(loadPictureFile(file, picture), 0);
            QCOMPARE(picture.size(), QSize(48, 32));
        }
    }

    // The storage service takes objects from the asked archive only.
    void moveServiceRefusesOtherSenders()
    {
        test::TempFolder folder;
        const int port = freePort();
        // The receiver answers calls to ORTIVUE on the port, is given ARCHIVE as the one calling
        // title to accept, and writes into the folder.
        DicomMoveReceiver receiver(QStringLiteral("ORTIVUE"), port, QStringLiteral("ARCHIVE"), folder.path());
        QString error;
        QVERIFY2(receiver.start(error), qPrintable(error));
        // The object is written outside the receiver's folder, so it cannot be counted as a
        // received file.
        const QString object = folder.file(QStringLiteral("../object.dcm"));
        QVERIFY(writePicture(object, kStudies[2], 1));
        // A call from INTRUDER is turned down, so storescu fails; the same object sent from
        // ARCHIVE goes through.
        QVERIFY(!sendWithStorescu(QStringLiteral("ORTIVUE"), port, {object}, QStringLiteral("INTRUDER")));
        QVERIFY(sendWithStorescu(QStringLiteral("ORTIVUE"), port, {object}, QStringLiteral("ARCHIVE")));
        receiver.stop();
        QCOMPARE(receiver.received().size(), 1);
        // Only the accepted object is kept, under a numbered name the receiver chooses.
        QCOMPARE(QFileInfo(receiver.received().first()).fileName(), QStringLiteral("00001.dcm"));
    }

    void unreachableArchiveIsNamed()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        // Nothing listens on port 1 of the local host.
        pointAtArchive(clinic.workstation(), QStringLiteral("NOBODY@127.0.0.1:1"));
        frmPriorStudies window(clinic.workstation(), QStringLiteral("P100"), {});
        QSignalSpy listed(&window, &frmPriorStudies::studiesListed);
        // Listing still ends with studiesListed, with no rows, so fetching stays disabled and one
        // message says the archive cannot be reached.
        QVERIFY(listed.wait(15000));
        QCOMPARE(window.studyGrid()->rowCount(), 0);
        QVERIFY(!window.fetchButton()->isEnabled());
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY(clinic.asker().questions().first().text.contains(QStringLiteral("연결할 수 없습니다")));
    }
};

// QTEST_MAIN builds a full application, because the window tests show real widgets.
QTEST_MAIN(PriorStudiesTest)
#include "PriorStudiesTest.moc"
