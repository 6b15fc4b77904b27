/*
 * Drives PictureFiler on every register backend through the shared station helpers. Each test
 * checks what a filing leaves behind: register rows and keys, picture files and previews, the
 * patient row, and the names and numbers kept in the workstation's capture arrays. It also checks
 * the messages put to the asker. The cases cover first filing, refiling pictures called back with
 * loadVisitForEditing, a partial failure and its retry, number allocation up to its cap, title
 * links, refused chart numbers and an unwritable picture folder. Each test builds its own fixture,
 * so no register or folder state carries from one test to the next.
 */
#include "capture/PictureFiler.h"
#include "capture/FilingRules.h"
#include "sharedslots/VisitEditLoad.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PicturePreview.h"
#include "support/ClinicFixture.h"
#include "support/DetailedPicture.h"
#include "support/MemorySlots.h"
#include "support/TempFolder.h"
#include "PictureFilerStation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThreadPool>

using namespace ortivue;
using namespace filingtest;
using test::Backend;
using test::ClinicFixture;
using test::OtherProgram;

class PictureFilerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newPatientSlotsBecomeFilesRowsAndPatient_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("chartNo");
        QTest::addColumn<QString>("name");
        // Every backend gets two rows. The second puts a quote and the SQL LIKE wildcards % and _
        // into both the chart number and the name. Filing must treat them as plain text.
        for (const Backend backend : test::allBackends()) {
            QTest::newRow(test::rowTag(backend, "plain")) << backend << "12345" << "홍길동";
            QTest::newRow(test::rowTag(backend, "quote and percent")) << backend << "O'B%_1" << "O'Neil%";
        }
    }
    void newPatientSlotsBecomeFilesRowsAndPatient()
    {
        QFETCH(QString, chartNo);
        QFETCH(QString, name);
        CLINIC(clinic);
        test::MemorySlots captureSlots(clinic.workstation().capture);
        // Slots 1, 3 and 5 are filled, with gaps between them. Numbers are handed out densely in
        // slot order, so they become pictures 1, 2 and 3, as the key check below shows.
        const QList<QPair<int, QColor>> filled{{1, Qt::red}, {3, Qt::green}, {5, Qt::blue}};
        for (const auto& [slot, colour] : filled)
            captureSlots.fill(slot, colour);

        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {chartNo, name, kYmd, QStringLiteral("대"), QStringLiteral("소")});
        QVERIFY(outcome.everySlotFiled());
        QCOMPARE(outcome.slotResults.size(), 3);
        // A clean filing of a new patient asks nothing.
        QVERIFY(clinic.asker().questions().isEmpty());

        // Keys take the form date^chart^number, and keysOf returns them ordered by picno.
        QCOMPARE(keysOf(clinic, chartNo), (QStringList{kYmd + "^" + chartNo + "^1", kYmd + "^" + chartNo + "^2",
                                                       kYmd + "^" + chartNo + "^3"}));
        for (int i = 0; i < filled.size(); ++i) {
            // The picture name is the date followed by the number. The file is chart + "." +
            // picture name, so the second picture of chart 12345 becomes "12345." + kYmd + "2".
            const QString pictureName = kYmd + QString::number(i + 1);
            QCOMPARE(captureSlots.label(filled[i].first), pictureName);
            QVERIFY(near(fileColour(QDir(clinic.pictureFolder()).filePath(chartNo + "." + pictureName)), filled[i].second));
        }
        OtherProgram& reg = clinic.registerTable();
        const QString key2 = kYmd + "^" + chartNo + "^2";
        QCOMPARE(reg.value("select picnm from capture where \"key\" = ?", {key2}).toString(), kYmd + "2");
        QCOMPARE(reg.value("select tt1 from capture where \"key\" = ?", {key2}).toString().trimmed(), QStringLiteral("대"));
        QCOMPARE(reg.value("select tt2 from capture where \"key\" = ?", {key2}).toString().trimmed(), QStringLiteral("소"));
        QCOMPARE(reg.value("select tt3 from capture where \"key\" = ?", {key2}).toString().trimmed(), name);
        // The picture rows carry tn3 = 9 and tn1 = 0. The next check proves that no such row was
        // filed under any other code.
        QCOMPARE(reg.value("select tn3 from capture where \"key\" = ?", {key2}).toInt(), 9);
        QCOMPARE(reg.value("select count(*) from capture where tn1 = 0 and code <> ?", {chartNo}).toInt(), 0);
        QCOMPARE(clinic.personTable().value("select nm from person where code = ?", {chartNo}).toString().trimmed(), name);
        // Filing also makes the filed chart the workstation's current one.
        QCOMPARE(clinic.workstation().capture.Cur_ChtNo, chartNo);
        // Nothing but the three pictures is left in the folder.
        QCOMPARE(QDir(clinic.pictureFolder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    void loadedSlotsKeepNamesOnlyForTheSamePatient_data() { test::addBackendRows(); }
    void loadedSlotsKeepNamesOnlyForTheSamePatient()
    {
        CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        for (int slot = 1; slot <= 3; ++slot)
            captureSlots.fill(slot, Qt::red);
        QVERIFY(fileSlots(clinic, captureSlots, {"777", "환자", kYmd, {}, {}}).everySlotFiled());

        // Called back for editing and filed again: the same names and numbers, files replaced.
        loadVisitForEditing(ws, captureSlots, "777", "환자", kYmd);
        // After loading, the capture arrays hold each slot's existing number, so slot 3 carries
        // picture 3 again.
        QCOMPARE(ws.capture.Pic_No[3], qint16(3));
        Picture edited = captureSlots.slotPicture(2);
        edited.mutableImage().fill(Qt::blue);
        captureSlots.setSlotPicture(2, edited);
        QVERIFY(fileSlots(clinic, captureSlots, {"777", "환자", kYmd, {}, {}}).everySlotFiled());
        // Refiling replaces the rows and the changed file in place instead of adding numbers.
        QCOMPARE(keysOf(clinic, "777").size(), 3);
        QVERIFY(near(fileColour(QDir(clinic.pictureFolder()).filePath("777." + kYmd + "2")), Qt::blue));

        // The same captureSlots under another chart number are new pictures of that patient.
        loadVisitForEditing(ws, captureSlots, "777", "환자", kYmd);
        // The numbers are fresh for chart 888 and run 1 to 3, while chart 777 keeps its three
        // rows.
        const FilingOutcome other = fileSlots(clinic, captureSlots, {"888", "다른", kYmd, {}, {}});
        QVERIFY(other.everySlotFiled());
        QCOMPARE(keysOf(clinic, "888").size(), 3);
        QCOMPARE(keysOf(clinic, "777").size(), 3);
        QCOMPARE(other.slotResults.last().number, 3);

        // Loaded pictures filed under another date are new pictures of that date as well.
        loadVisitForEditing(ws, captureSlots, "777", "환자", kYmd);
        // A new date gives three new pictures next to the three old ones, for six rows in all.
        QVERIFY(fileSlots(clinic, captureSlots, {"777", "환자", "20240316", {}, {}}).everySlotFiled());
        QCOMPARE(keysOf(clinic, "777").size(), 6);
    }

    void filingWritesFullPicturesWhateverSizeTheyWereShownAt_data() { test::addBackendRows(); }
    void filingWritesFullPicturesWhateverSizeTheyWereShownAt()
    {
        CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        const QSize full(1600, 1200);
        const QString source = QDir(clinic.pictureFolder()).filePath(QStringLiteral("detail.jpg"));
        QVERIFY(test::writeDetailedJpeg(source, full));
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.loadSlotPictures({{1, source}, {2, source}});
        for (const int slot : {1, 2}) {
            ws.capture.Pic_In[slot] = kTrue;
            // The slot shows a 153x117 view of the 1600x1200 source.
            captureSlots.slotPicture(slot).viewImage(QSize(153, 117)); // shown in its slot
        }
        QVERIFY(fileSlots(clinic, captureSlots, {"888", "환자", kYmd, {}, {}}).everySlotFiled());
        // Called back, decoded at slot size only, and filed again.
        loadVisitForEditing(ws, captureSlots, "888", "환자", kYmd);
        // This is the precondition that gives the test its point: the called-back slot holds only
        // slot-size pixels. Filing must still write 1600x1200 with full detail, not the small
        // view.
        QVERIFY(!captureSlots.slotPicture(2).fullPixelsHeld());
        QVERIFY(fileSlots(clinic, captureSlots, {"888", "환자", kYmd, {}, {}}).everySlotFiled());

        for (const int number : {1, 2}) {
            Picture filed;
            const QString name = "888." + kYmd + QString::number(number);
            QCOMPARE(loadPictureFile(QDir(clinic.pictureFolder()).filePath(name), filed), 0);
            QCOMPARE(filed.size(), full);
            QVERIFY2(test::keepsFullDetail(filed.image()), qPrintable(name));
        }
    }

    void aFiledPictureGetsItsPreviewFromThePixelsInMemory_data() { test::addBackendRows(); }
    void aFiledPictureGetsItsPreviewFromThePixelsInMemory()
    {
        CLINIC(clinic);
        test::MemorySlots captureSlots(clinic.workstation().capture);
        const QSize full(2000, 1500);
        captureSlots.fill(1, QColor(30, 140, 200), full);
        // Slot 1 at 2000x1500 needs a preview. Slot 2 at 640x480 is small enough to need none,
        // which is checked below.
        captureSlots.fill(2, QColor(220, 200, 40), QSize(640, 480)); // small: decoded as fast as a preview
        QVERIFY(fileSlots(clinic, captureSlots, {"4242", "환자", kYmd, {}, {}}).everySlotFiled());
        // Previews are written on the global thread pool, so the test must wait for it to finish
        // before reading them.
        QThreadPool::globalInstance()->waitForDone();

        const QString large = QDir(clinic.pictureFolder()).filePath("4242." + kYmd + "1");
        const QImage preview = readPreview(large, stampOfFile(large), full);
        // The preview keeps the 4:3 shape of the full 2000x1500 picture, at kPreviewLongSide wide
        // and three quarters of that tall.
        QCOMPARE(preview.size(), QSize(kPreviewLongSide, kPreviewLongSide * 3 / 4));
        QVERIFY(near(preview.pixelColor(preview.width() / 2, preview.height() / 2), QColor(30, 140, 200)));
        QVERIFY(!QFile::exists(previewPathOf(QDir(clinic.pictureFolder()).filePath("4242." + kYmd + "2"))));
        // Previews live in their hidden folder: the picture folder holds the two pictures only.
        QCOMPARE(QDir(clinic.pictureFolder()).entryList(QDir::Files).size(), 2);
    }

    void secondFilingAfterAPartialFailureFilesOnlyWhatIsLeft_data() { test::addBackendRows(); }
    void secondFilingAfterAPartialFailureFilesOnlyWhatIsLeft()
    {
        CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        captureSlots.fill(2, Qt::green);
        // Slot 2 holds picture #5 called back for editing; its file cannot be written while a
        // folder stands in its place.
        ws.capture.Cur_ChtNo = "K1";
        ws.capture.Pic_Nm[2] = kYmd + "5";
        ws.capture.Pic_No[2] = 5;
        ws.capture.Pic_Ymd[2] = kYmd;
        QDir folder(clinic.pictureFolder());
        QVERIFY(folder.mkdir("K1." + kYmd + "5"));

        const FilingOutcome first = fileSlots(clinic, captureSlots, {"K1", "x", kYmd, {}, {}});
        // Only slot 2 fails. Slot 1 is filed, and its name, number and date are stored at index 1
        // of the capture arrays.
        QVERIFY(first.slotResults[0].filed);
        QVERIFY(!first.slotResults[1].filed);
        QCOMPARE(ws.capture.Pic_Nm[1], kYmd + "1");
        QCOMPARE(ws.capture.Pic_No[1], qint16(1));
        QCOMPARE(ws.capture.Pic_Ymd[1], kYmd);

        QVERIFY(folder.rmdir("K1." + kYmd + "5"));
        // The retry sees slot 1's stored number and refiles it as picture 1 instead of taking a
        // new number. That is why only keys 1 and 5 exist afterwards.
        const FilingOutcome second = fileSlots(clinic, captureSlots, {"K1", "x", kYmd, {}, {}});
        QVERIFY(second.everySlotFiled());
        QCOMPARE(second.slotResults[0].number, 1);
        QCOMPARE(keysOf(clinic, "K1"), (QStringList{kYmd + "^K1^1", kYmd + "^K1^5"}));
        // The folder holds exactly the two picture files, with nothing stray or hidden.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void recalledPictureFilesBackWithItsTitles_data() { test::addBackendRows(); }
    void recalledPictureFilesBackWithItsTitles()
    {
        CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        QVERIFY(fileSlots(clinic, captureSlots, {"T1", "x", kYmd, QStringLiteral("임플란트"), QStringLiteral("수술전")})
                    .everySlotFiled());
        loadVisitForEditing(ws, captureSlots, "T1", "x", kYmd);
        // The titles are refiled empty, yet the stored tt1 and tt2 must keep the titles from the
        // first filing.
        QVERIFY(fileSlots(clinic, captureSlots, {"T1", "x", kYmd, {}, {}}).everySlotFiled());

        OtherProgram& reg = clinic.registerTable();
        QCOMPARE(keysOf(clinic, "T1"), QStringList{kYmd + "^T1^1"});
        QCOMPARE(reg.value("select tt1 from capture where \"key\" = ?", {kYmd + "^T1^1"}).toString().trimmed(),
                 QStringLiteral("임플란트"));
        QCOMPARE(reg.value("select tt2 from capture where \"key\" = ?", {kYmd + "^T1^1"}).toString().trimmed(),
                 QStringLiteral("수술전"));
        // No row has the first title as its code, so refiling created no extra row from it.
        QCOMPARE(reg.value("select count(*) from capture where code = ?", {QStringLiteral("임플란트")}).toInt(), 0);
    }

    void newNumbersSkipNumbersTakenInRegisterOrOnDisk_data() { test::addBackendRows(); }
    void newNumbersSkipNumbersTakenInRegisterOrOnDisk()
    {
        CLINIC(clinic);
        OtherProgram& reg = clinic.registerTable();
        // A title link whose code is the chart number never counts as a picture.
        QVERIFY(reg.exec("insert into capture (\"key\", code, ymd, picno, picnm, tn1, tn3) values (?, ?, ?, ?, ?, ?, ?)",
                         {kYmd + "^C1^3", "C1", kYmd, 3, kYmd + "3", 0, 9}));
        QVERIFY(reg.exec("insert into capture (\"key\", code, ymd, picno, picnm, tn1, tn3) values (?, ?, ?, ?, ?, ?, ?)",
                         {"+C1", "C1", kYmd, 50, "x", 1, 0}));
        // A file of number 5 without a row (filed by a run that was cut off): never replaced.
        const QString orphan = QDir(clinic.pictureFolder()).filePath("C1." + kYmd + "5");
        {
            QFile file(orphan);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not ours");
        }
        test::MemorySlots captureSlots(clinic.workstation().capture);
        captureSlots.fill(1, Qt::red);
        captureSlots.fill(2, Qt::green);
        // With 3 taken in the register and 5 taken on disk, the two new pictures get 4 and 6. The
        // +C1 row's picno 50 is ignored; had it counted, numbering would start at 51.
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"C1", "x", kYmd, {}, {}});
        QVERIFY(outcome.everySlotFiled());
        QCOMPARE(outcome.slotResults[0].number, 4);
        QCOMPARE(outcome.slotResults[1].number, 6);
        QFile file(orphan);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The orphan file still has its own content, so it was neither overwritten nor reused.
        QCOMPARE(file.readAll(), QByteArray("not ours"));
    }

    void numberNinetyNineIsTheLast_data() { test::addBackendRows(); }
    void numberNinetyNineIsTheLast()
    {
        CLINIC(clinic);
        // Picture 98 already exists, so only 99 is left to give out.
        QVERIFY(clinic.registerTable().exec(
            "insert into capture (\"key\", code, ymd, picno, picnm, tn1, tn3) values (?, ?, ?, ?, ?, ?, ?)",
            {kYmd + "^C9^98", "C9", kYmd, 98, kYmd + "98", 0, 9}));
        test::MemorySlots captureSlots(clinic.workstation().capture);
        for (int slot = 2; slot <= 4; ++slot)
            captureSlots.fill(slot, Qt::red);
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"C9", "x", kYmd, {}, {}});
        // Slot 2 gets 99, and slots 3 and 4 fail. A single message names slots 3 and 4 and the cap
        // of 99, but not slot 2, which was filed.
        QCOMPARE(outcome.slotResults.size(), 3);
        QVERIFY(outcome.slotResults[0].filed);
        QCOMPARE(outcome.slotResults[0].number, 99);
        QVERIFY(!outcome.slotResults[1].filed);
        QVERIFY(!outcome.slotResults[2].filed);
        QCOMPARE(clinic.asker().questions().size(), 1);
        const QString message = clinic.asker().questions().first().text;
        QVERIFY2(message.contains("3번 화상") && message.contains("4번 화상") && message.contains("99"), qPrintable(message));
        QVERIFY(!message.contains("2번 화상"));
        // A slot that could not be filed keeps its picture.
        QVERIFY(captureSlots.slotPicture(3).holdsPicture());
        // Chart C9 now has rows 98 and 99 but only one file, because 98 exists only as a row.
        QCOMPARE(keysOf(clinic, "C9").size(), 2);
        QCOMPARE(QDir(clinic.pictureFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void slotTitleMakesTitleLink_data() { test::addBackendRows(); }
    void slotTitleMakesTitleLink()
    {
        CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        captureSlots.fill(2, Qt::red);
        // The title contains a quote and a percent sign. It becomes tt2 of picture 2, and also the
        // code of a link row keyed chart + "." + picture name.
        ws.capture.Pic_Title[2] = QStringLiteral("치주'%");
        ws.capture.Pic_Mm[2] = QStringLiteral("소견");
        QVERIFY(fileSlots(clinic, captureSlots, {"55", "x", kYmd, QStringLiteral("대"), QString()}).everySlotFiled());
        OtherProgram& reg = clinic.registerTable();
        QCOMPARE(reg.value("select tt2 from capture where \"key\" = ?", {kYmd + "^55^2"}).toString().trimmed(), QStringLiteral("치주'%"));
        QCOMPARE(reg.value("select picmm from capture where \"key\" = ?", {kYmd + "^55^2"}).toString(), QStringLiteral("소견"));
        QCOMPARE(reg.value("select code from capture where \"key\" = ?", {"55." + kYmd + "2"}).toString().trimmed(), QStringLiteral("치주'%"));
        // Slot 1 has no title of its own, so exactly one link row exists.
        QCOMPARE(reg.value("select count(*) from capture where \"key\" like '55.%'").toInt(), 1);
    }

    void unsafeChartNumberIsRefusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("chartNo");
        // Refused forms: path separators, a lone "..", a tab, a colon, a trailing point, and a
        // 16-character number. Only SQLite rows are made.
        const QList<QPair<const char*, QString>> numbers{
            {"slash", "../x"}, {"backslash", "a\\b"}, {"dots", ".."}, {"tab", "a\tb"},
            {"colon", "a:b"},  {"trailing point", "A."}, {"too wide", "1234567890123456"}};
        for (const auto& [tag, number] : numbers)
            QTest::newRow(test::rowTag(Backend::Sqlite, tag)) << Backend::Sqlite << number;
    }
    void unsafeChartNumberIsRefusedBeforeAnythingIsWritten()
    {
        QFETCH(QString, chartNo);
        CLINIC(clinic);
        Workstation& ws = clinic.workstation();
        ws.capture.Cur_ChtNo = "before";
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {chartNo, "x", kYmd, {}, {}});
        // Refusal writes nothing and asks one question quoting the number. It leaves Cur_ChtNo
        // unchanged, adds no rows, and puts no file in the picture folder or its parent, the place
        // "../x" would reach.
        QCOMPARE(outcome.status, FilingOutcome::Status::ChartNoRefused);
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY(clinic.asker().questions().first().text.contains(chartNo));
        QCOMPARE(ws.capture.Cur_ChtNo, QStringLiteral("before"));
        QCOMPARE(clinic.registerTable().value("select count(*) from capture").toInt(), 0);
        QVERIFY(QDir(QDir(clinic.pictureFolder()).filePath("..")).entryList({"*" + kYmd + "*"}, QDir::Files).isEmpty());
        QVERIFY(QDir(clinic.pictureFolder()).isEmpty(QDir::Files | QDir::Hidden));
    }

    void pictureThatCannotBeWrittenGetsNoRow_data() { test::addBackendRows(); }
    void pictureThatCannotBeWrittenGetsNoRow()
    {
        // The fixture is given a picture path that does not exist, so every file write fails.
        CLINIC(clinic, {{40, QStringLiteral("/nonexistent-folder/pictures")}});
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(2, Qt::red);
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"C2", "x", kYmd, {}, {}});
        // The run as a whole still reports Filed; the failure shows only in the slot results.
        QCOMPARE(outcome.status, FilingOutcome::Status::Filed);
        QVERIFY(!outcome.everySlotFiled());
        QCOMPARE(clinic.registerTable().value("select count(*) from capture").toInt(), 0);
        QCOMPARE(clinic.asker().questions().size(), 1);
        // The message names the failed slot 2 and the unreachable folder.
        QVERIFY(clinic.asker().questions().first().text.contains("2번 화상"));
        QVERIFY(clinic.asker().questions().first().text.contains("/nonexistent-folder/pictures"));
        QVERIFY(captureSlots.slotPicture(2).holdsPicture());
        // The unfiled slot keeps its picture, but it gets no label.
        QVERIFY(captureSlots.label(2).isEmpty());
    }

};

QTEST_GUILESS_MAIN(PictureFilerTest)
#include "PictureFilerTest.moc"
