/*
 * Tests worklist reading against an Orthanc test server that serves four worklist files written at
 * start. The checks cover the query's day and modality filters and its time order, the display
 * form of patient names, and the capture save dialog listing waiting patients and picking one. A
 * failure case checks that an archive which refuses, is absent, goes silent or is set wrongly
 * gives one message and an empty list within a time bound, while the dialog keeps taking input.
 * initTestCase starts the server and writes the files the later tests query. When Orthanc is
 * unavailable it skips, and so every test is skipped.
 */
#include "capture/frmCaptureInset.h"
#include "platform/dicom/DicomWorklistQuery.h"
#include "records/DicomSettings.h"
#include "workstation/Class_Setup.h"
#include "support/ClinicFixture.h"
#include "support/HostileDicomRelay.h"
#include "support/MemorySlots.h"
#include "support/OrthancServer.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

// One scheduled step, held as C strings because DCMTK's putAndInsertString takes them.
struct ScheduledStep {
    const char* name;
    const char* chartNo;
    const char* date;
    const char* time;
    const char* modality;
    const char* procedure;
};

// A worklist file as a scheduling system writes it for the archive to serve.
bool writeWorklistFile(const QString& path, const ScheduledStep& step)
{
    DcmFileFormat file;
    DcmDataset* data = file.getDataset();
    // ISO_IR 192 declares UTF-8, so the Hangul and Han name groups are stored as written.
    data->putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    data->putAndInsertString(DCM_PatientName, step.name);
    data->putAndInsertString(DCM_PatientID, step.chartNo);
    // The accession number is the chart number with "A-" in front, so C100 gives A-C100.
    data->putAndInsertString(DCM_AccessionNumber, QByteArray("A-").append(step.chartNo).constData());
    data->putAndInsertString(DCM_RequestedProcedureDescription, "요청 검사");
    data->putAndInsertString(DCM_RequestedProcedureID, "RP1");
    DcmItem* item = nullptr;
    // Creates the sequence's first item; the fields below are stored in that item, not at the top
    // level.
    data->findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, item);
    item->putAndInsertString(DCM_Modality, step.modality);
    item->putAndInsertString(DCM_ScheduledStationAETitle, "ORTIVUE");
    item->putAndInsertString(DCM_ScheduledStationName, "2번 체어");
    item->putAndInsertString(DCM_ScheduledProcedureStepStartDate, step.date);
    item->putAndInsertString(DCM_ScheduledProcedureStepStartTime, step.time);
    item->putAndInsertString(DCM_ScheduledProcedureStepDescription, step.procedure);
    item->putAndInsertString(DCM_ScheduledProcedureStepID, "SPS1");
    // Saved with the explicit little endian transfer syntax; false when DCMTK reports a failed
    // save.
    return file.saveFile(path.toLocal8Bit().constData(), EXS_LittleEndianExplicit).good();
}

// Listed out of time order so the query's sorting is tested. On the first day the steps are C200
// at 14:30, C100 at 09:15 and C300 at 10:00, sorted to C100, C300, C200. C300 is the only PX step,
// and C400 is the only step on the next day.
const ScheduledStep kSteps[] = {
    {"Kim^Minji=金^敏智=김^민지", "C200", "20261214", "143000", "IO", "구강 사진"},
    {"Hong^Gildong=洪^吉洞=홍^길동", "C100", "20261214", "091500", "IO", "파노라마"},
    {"Lee^Suji", "C300", "20261214", "100000", "PX", "파노라마 촬영"},
    {"Park^Jun", "C400", "20261215", "090000", "IO", "다음날"},
};

// Parses an "AE@host:port" address and shortens the timeout to two seconds, so failing archives
// answer quickly.
DicomArchive archiveOf(const QString& address)
{
    DicomArchive archive;
    parseDicomArchive(address, archive);
    archive.timeoutSeconds = 2;
    return archive;
}

} // namespace

class WorklistTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::OrthancServer> orthanc_;

    // The workstation's archive settings pointing at `address`, the worklist chosen as source.
    static void chooseWorklist(Workstation& ws, const QString& address, const QString& modality = {})
    {
        const DicomArchive archive = archiveOf(address);
        ws.currentSetup().setSetup(DicomSetupCode::ArchiveAeTitle, archive.calledAeTitle);
        ws.currentSetup().setSetup(DicomSetupCode::ArchiveHost, archive.host);
        ws.currentSetup().setSetup(DicomSetupCode::ArchivePort, QString::number(archive.port));
        // Worklist and answer-time settings live in capture.ini, not in the setup table.
        QSettings settings(ws.dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Worklist/Source"), QStringLiteral("worklist"));
        settings.setValue(QStringLiteral("Worklist/Modality"), modality);
        // A two-second answer limit keeps the silent-archive case inside the time bound checked
        // later.
        settings.setValue(QStringLiteral("Dicom/AnswerSeconds"), 2);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = test::orthancUnavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        orthanc_ = std::make_unique<test::OrthancServer>(test::OrthancServer::WithQueries{});
        QVERIFY2(orthanc_->ok(), qPrintable(orthanc_->error()));
        // The files are named 1.wl to 4.wl in kSteps order.
        int n = 0;
        for (const ScheduledStep& step : kSteps)
            QVERIFY(writeWorklistFile(orthanc_->worklistFolder() + QStringLiteral("/%1.wl").arg(++n), step));
    }

    void namesReadAsPeopleWriteThem_data()
    {
        QTest::addColumn<QString>("dicom");
        QTest::addColumn<QString>("shown");
        // A Latin name joins its parts with a space. A group in Hangul joins its parts without
        // one, and empty later groups fall back to the first group.
        QTest::newRow("Latin") << "Lee^Suji" << "Lee Suji";
        QTest::newRow("Hangul in the phonetic group") << "Hong^Gildong=洪^吉洞=홍^길동" << "홍길동";
        QTest::newRow("Hangul alone") << "홍^길동" << "홍길동";
        QTest::newRow("empty groups") << "Hong^Gildong=^=^" << "Hong Gildong";
        QTest::newRow("no name") << "" << "";
    }
    void namesReadAsPeopleWriteThem()
    {
        QFETCH(QString, dicom);
        QFETCH(QString, shown);
        QCOMPARE(personNameForDisplay(dicom), shown);
    }

    void queryAnswersTheDaysSteps_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("modality");
        QTest::addColumn<QStringList>("charts");
        QTest::newRow("every step of the day, by time") << "20261214" << "" << QStringList{"C100", "C300", "C200"};
        // Filtering on IO drops C300, the one PX step.
        QTest::newRow("one modality") << "20261214" << "IO" << QStringList{"C100", "C200"};
        QTest::newRow("the next day") << "20261215" << "" << QStringList{"C400"};
        QTest::newRow("a day without steps") << "20261216" << "" << QStringList{};
    }
    void queryAnswersTheDaysSteps()
    {
        QFETCH(QString, day);
        QFETCH(QString, modality);
        QFETCH(QStringList, charts);
        QList<WorklistEntry> entries;
        QString error;
        WorklistFilter filter;
        filter.modality = modality;
        QVERIFY2(queryWorklist(archiveOf(orthanc_->address()), QDate::fromString(day, "yyyyMMdd"), filter, entries, error),
                 qPrintable(error));
        QStringList found;
        for (const WorklistEntry& entry : entries)
            found << entry.chartNo;
        QCOMPARE(found, charts);
        // Details are checked only for the full first day: entries[0] is C100 and entries[1] is
        // C300.
        if (day == u"20261214" && modality.isEmpty()) {
            QCOMPARE(entries[0].patientName, QStringLiteral("홍길동"));
            // The stored 091500 is shown as hours and minutes only.
            QCOMPARE(entries[0].time, QStringLiteral("09:15"));
            QCOMPARE(entries[0].procedure, QStringLiteral("파노라마"));
            QCOMPARE(entries[0].station, QStringLiteral("2번 체어"));
            QCOMPARE(entries[0].accessionNo, QStringLiteral("A-C100"));
            QCOMPARE(entries[1].modality, QStringLiteral("PX"));
        }
    }

    // The save dialog's waiting list comes from the worklist when the setting says so: the
    // window stays free while the archive answers, and a picked row names the patient.
    void saveDialogListsTheWorklistAndPicksAPatient()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        Workstation& ws = clinic.workstation();
        // With modality IO the first day lists two patients, C100 and C200.
        chooseWorklist(ws, orthanc_->address(), QStringLiteral("IO"));
        // Cur_Ymd is the day the dialog asks the worklist for.
        ws.capture.Cur_Ymd = QStringLiteral("20261214");
        test::MemorySlots captureSlots(ws.capture);
        frmCaptureInset dialog(ws, captureSlots);
        QSignalSpy read(&dialog, &frmCaptureInset::waitingListRead);
        dialog.show();
        QVERIFY(read.wait(10000));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("대기자 : 2 명"));
        QCOMPARE(dialog.DeGiSpread->horizontalHeaderItem(1)->text(), QStringLiteral("검사"));
        // Rows follow time order, so C100 at 09:15 comes first and C200 second.
        QCOMPARE(dialog.DeGiSpread->item(0, 0)->text(), QStringLiteral("홍길동"));
        QCOMPARE(dialog.DeGiSpread->item(0, 4)->text(), QStringLiteral("09:15"));
        QCOMPARE(dialog.DeGiSpread->item(1, 6)->text(), QStringLiteral("C200"));
        QVERIFY(!dialog.DeGiComBo[0]->isEnabled());
        // Picking row 1 fills in C200's chart number and the Hangul form of its name.
        dialog.pickWaiting(1);
        QCOMPARE(dialog.MaskEdBox1->text(), QStringLiteral("C200"));
        QCOMPARE(dialog.Text1->text(), QStringLiteral("김민지"));
    }

    // An archive that refuses, is not there or never answers: a Korean message within the
    // deadline, an empty list, and a window that kept working meanwhile.
    void unusableWorklistIsNamedAndNeverHoldsTheWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        // The second column is a fragment the single message must contain.
        QTest::newRow("wrong AE title") << "refused" << "연결할 수 없습니다";
        QTest::newRow("nobody listens") << "closed" << "연결할 수 없습니다";
        QTest::newRow("never answers the query") << "silent" << "응답하지 않";
        QTest::newRow("malformed setting") << "malformed" << "AE@주소:포트";
    }
    void unusableWorklistIsNamedAndNeverHoldsTheWindow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        Workstation& ws = clinic.workstation();
        std::unique_ptr<test::HostileDicomRelay> relay;
        QString address = orthanc_->address();
        if (kind == u"refused") {
            // The real server is kept but called by another AE title, so the association is
            // refused.
            address.replace(QLatin1String(test::OrthancServer::kAeTitle), QStringLiteral("WRONGAE"));
        } else if (kind == u"closed") {
            // Nothing listens on port 1, so the connection itself fails.
            address = QStringLiteral("ARCHIVE@127.0.0.1:1");
        } else if (kind == u"silent") {
            // The relay accepts the association and then stays silent, so only the query's answer
            // time can end the wait.
            relay = std::make_unique<test::HostileDicomRelay>(orthanc_->dicomPort(),
                                                               test::HostileDicomRelay::Manner::SilentAfterAssociation);
            QVERIFY(relay->ok());
            address = QStringLiteral("%1@127.0.0.1:%2").arg(QLatin1String(test::OrthancServer::kAeTitle)).arg(relay->port());
        }
        chooseWorklist(ws, address);
        // The bad archive setting is written after chooseWorklist so it is not overwritten; the
        // expected message quotes the address form.
        if (kind == u"malformed") {
            QSettings settings(ws.dataFile(QStringLiteral("ini/capture.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Worklist/Archive"), QStringLiteral("no archive here"));
        }
        ws.capture.Cur_Ymd = QStringLiteral("20261214");
        test::MemorySlots captureSlots(ws.capture);
        frmCaptureInset dialog(ws, captureSlots);
        QSignalSpy read(&dialog, &frmCaptureInset::waitingListRead);
        // Timing starts before show so the bound covers the whole query and report.
        QElapsedTimer clock;
        clock.start();
        dialog.show();
        // The archive is asked away from the window's thread: the dialog is shown, says it
        // is asking, and takes typing meanwhile.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("대기자 : 작업 목록 조회 중"));
        // Typing lands while the query is still pending, which shows the window is not blocked.
        QTest::keyClicks(dialog.MaskEdBox1, QStringLiteral("77"));
        QCOMPARE(dialog.MaskEdBox1->text(), QStringLiteral("77"));
        QVERIFY(read.wait(15000));
        // The wait allows 15 seconds, but the two-second limits must bring the report in under
        // eight.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("대기자 : 0 명"));
        // An empty list may leave no item at all or an empty one.
        QVERIFY(!dialog.DeGiSpread->item(0, 0) || dialog.DeGiSpread->item(0, 0)->text().isEmpty());
        // Exactly one message, whatever the kind of failure.
        QCOMPARE(clinic.asker().questions().size(), 1);
        const QString told = clinic.asker().questions().first().text;
        QVERIFY2(told.contains(why), qPrintable(told));
    }
};

QTEST_MAIN(WorklistTest)
#include "WorklistTest.moc"
