#include "capture/PictureFiler.h"
#include "capture/FilingRules.h"
#include "sharedslots/VisitEditLoad.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PicturePreview.h"
#include "support/ClinicFixture.h"
#include "support/CommitDroppingProxy.h"
#include "support/DetailedPicture.h"
#include "support/MemorySlots.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThreadPool>

#include <csignal>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;
using test::OtherProgram;

namespace {

const QString kYmd = QStringLiteral("20240315");

// The colour a filed JPEG shows in its middle.
QColor fileColour(const QString& path)
{
    Picture picture;
    if (loadPictureFile(path, picture) != 0)
        return {};
    return picture.image().pixelColor(picture.width() / 2, picture.height() / 2);
}

bool near(const QColor& a, const QColor& b)
{
    return a.isValid() && qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12
           && qAbs(a.blue() - b.blue()) < 12;
}

// A user who, while the question is on screen, finds the network back before answering.
class ReconnectingAsker : public ScriptedAsker {
public:
    explicit ReconnectingAsker(test::CommitDroppingProxy& proxy)
        : proxy_(proxy)
    {
    }
    AskAnswer ask(const Question& question) override
    {
        proxy_.release();
        return ScriptedAsker::ask(question);
    }

private:
    test::CommitDroppingProxy& proxy_;
};

using AfterDrop = test::CommitDroppingProxy::AfterDrop;

} // namespace

Q_DECLARE_METATYPE(AfterDrop)

#define CLINIC(name, ...)                                                                         \
    QFETCH(Backend, backend);                                                                      \
    ORTIVUE_REQUIRE_BACKEND(backend);                                                              \
    ClinicFixture name(backend __VA_OPT__(, ) __VA_ARGS__);                                        \
    QVERIFY2(name.ok(), qPrintable(name.error()))

class PictureFilerTest : public QObject {
    Q_OBJECT

    static FilingOutcome fileSlots(ClinicFixture& clinic, test::MemorySlots& captureSlots, const FilingInput& input)
    {
        Workstation& ws = clinic.workstation();
        PictureFiler filer(ws.db(), ws.asker(), ws.capture, captureSlots, FilingPlaces::of(ws));
        return filer.file(input);
    }

    static QStringList keysOf(ClinicFixture& clinic, const QString& chartNo)
    {
        QStringList keys;
        const QVariantList column =
            clinic.registerTable().column(QStringLiteral("select \"key\" from capture where code = ? order by picno"), {chartNo});
        for (const QVariant& key : column)
            keys << key.toString();
        return keys;
    }

private Q_SLOTS:
    void newPatientSlotsBecomeFilesRowsAndPatient_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("chartNo");
        QTest::addColumn<QString>("name");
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
        const QList<QPair<int, QColor>> filled{{1, Qt::red}, {3, Qt::green}, {5, Qt::blue}};
        for (const auto& [slot, colour] : filled)
            captureSlots.fill(slot, colour);

        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {chartNo, name, kYmd, QStringLiteral("대"), QStringLiteral("소")});
        QVERIFY(outcome.everySlotFiled());
        QCOMPARE(outcome.slotResults.size(), 3);
        QVERIFY(clinic.asker().questions().isEmpty());

        QCOMPARE(keysOf(clinic, chartNo), (QStringList{kYmd + "^" + chartNo + "^1", kYmd + "^" + chartNo + "^2",
                                                       kYmd + "^" + chartNo + "^3"}));
        for (int i = 0; i < filled.size(); ++i) {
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
        QCOMPARE(reg.value("select tn3 from capture where \"key\" = ?", {key2}).toInt(), 9);
        QCOMPARE(reg.value("select count(*) from capture where tn1 = 0 and code <> ?", {chartNo}).toInt(), 0);
        QCOMPARE(clinic.personTable().value("select nm from person where code = ?", {chartNo}).toString().trimmed(), name);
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
        QCOMPARE(ws.capture.Pic_No[3], qint16(3));
        Picture edited = captureSlots.slotPicture(2);
        edited.mutableImage().fill(Qt::blue);
        captureSlots.setSlotPicture(2, edited);
        QVERIFY(fileSlots(clinic, captureSlots, {"777", "환자", kYmd, {}, {}}).everySlotFiled());
        QCOMPARE(keysOf(clinic, "777").size(), 3);
        QVERIFY(near(fileColour(QDir(clinic.pictureFolder()).filePath("777." + kYmd + "2")), Qt::blue));

        // The same captureSlots under another chart number are new pictures of that patient.
        loadVisitForEditing(ws, captureSlots, "777", "환자", kYmd);
        const FilingOutcome other = fileSlots(clinic, captureSlots, {"888", "다른", kYmd, {}, {}});
        QVERIFY(other.everySlotFiled());
        QCOMPARE(keysOf(clinic, "888").size(), 3);
        QCOMPARE(keysOf(clinic, "777").size(), 3);
        QCOMPARE(other.slotResults.last().number, 3);

        // Loaded pictures filed under another date are new pictures of that date as well.
        loadVisitForEditing(ws, captureSlots, "777", "환자", kYmd);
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
            captureSlots.slotPicture(slot).viewImage(QSize(153, 117)); // shown in its slot
        }
        QVERIFY(fileSlots(clinic, captureSlots, {"888", "환자", kYmd, {}, {}}).everySlotFiled());
        // Called back, decoded at slot size only, and filed again.
        loadVisitForEditing(ws, captureSlots, "888", "환자", kYmd);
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
        captureSlots.fill(2, QColor(220, 200, 40), QSize(640, 480)); // small: decoded as fast as a preview
        QVERIFY(fileSlots(clinic, captureSlots, {"4242", "환자", kYmd, {}, {}}).everySlotFiled());
        QThreadPool::globalInstance()->waitForDone();

        const QString large = QDir(clinic.pictureFolder()).filePath("4242." + kYmd + "1");
        const QImage preview = readPreview(large, stampOfFile(large), full);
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
        QVERIFY(first.slotResults[0].filed);
        QVERIFY(!first.slotResults[1].filed);
        QCOMPARE(ws.capture.Pic_Nm[1], kYmd + "1");
        QCOMPARE(ws.capture.Pic_No[1], qint16(1));
        QCOMPARE(ws.capture.Pic_Ymd[1], kYmd);

        QVERIFY(folder.rmdir("K1." + kYmd + "5"));
        const FilingOutcome second = fileSlots(clinic, captureSlots, {"K1", "x", kYmd, {}, {}});
        QVERIFY(second.everySlotFiled());
        QCOMPARE(second.slotResults[0].number, 1);
        QCOMPARE(keysOf(clinic, "K1"), (QStringList{kYmd + "^K1^1", kYmd + "^K1^5"}));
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
        QVERIFY(fileSlots(clinic, captureSlots, {"T1", "x", kYmd, {}, {}}).everySlotFiled());

        OtherProgram& reg = clinic.registerTable();
        QCOMPARE(keysOf(clinic, "T1"), QStringList{kYmd + "^T1^1"});
        QCOMPARE(reg.value("select tt1 from capture where \"key\" = ?", {kYmd + "^T1^1"}).toString().trimmed(),
                 QStringLiteral("임플란트"));
        QCOMPARE(reg.value("select tt2 from capture where \"key\" = ?", {kYmd + "^T1^1"}).toString().trimmed(),
                 QStringLiteral("수술전"));
        QCOMPARE(reg.value("select count(*) from capture where code = ?", {QStringLiteral("임플란트")}).toInt(), 0);
    }

    void silentServerConnectionIsReplacedWithinSeconds()
    {
        ORTIVUE_REQUIRE_BACKEND(Backend::Postgres);
        ClinicFixture clinic(Backend::Postgres);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::MemorySlots captureSlots(clinic.workstation().capture);
        captureSlots.fill(1, Qt::red);
        QVERIFY(fileSlots(clinic, captureSlots, {"S1", "x", kYmd, {}, {}}).everySlotFiled());
        // Every server process of the register but our own view stops answering: the pooled
        // connection the filer would take is silent.
        const QVariantList pids = clinic.registerTable().column(QStringLiteral(
            "select pid from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid()"));
        QVERIFY(!pids.isEmpty());
        for (const QVariant& pid : pids)
            if (::kill(pid_t(pid.toLongLong()), SIGSTOP) != 0)
                QSKIP("the test may not stop the server process");

        captureSlots.fill(2, Qt::blue);
        QElapsedTimer waited;
        waited.start();
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"S1", "x", kYmd, {}, {}});
        const qint64 elapsed = waited.elapsed();
        for (const QVariant& pid : pids)
            ::kill(pid_t(pid.toLongLong()), SIGCONT);
        QVERIFY(outcome.everySlotFiled());
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
        QCOMPARE(keysOf(clinic, "S1").size(), 2);
    }

    void lostCommitAnswerKeepsTheFilesOfTheRows_data()
    {
        QTest::addColumn<AfterDrop>("afterDrop");
        QTest::addColumn<AskAnswer>("answer");
        QTest::newRow("register answers again") << AfterDrop::KeepServing << AskAnswer::No;
        QTest::newRow("register unreachable, retried") << AfterDrop::RefuseUntilReleased << AskAnswer::Yes;
        QTest::newRow("register unreachable, declined, filed again") << AfterDrop::RefuseUntilReleased << AskAnswer::No;
    }
    void lostCommitAnswerKeepsTheFilesOfTheRows()
    {
        QFETCH(AfterDrop, afterDrop);
        QFETCH(AskAnswer, answer);
        ORTIVUE_REQUIRE_BACKEND(Backend::Postgres);
        ClinicFixture clinic(Backend::Postgres);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::CommitDroppingProxy proxy(clinic.registerLocation());
        QVERIFY(proxy.ok());
        Workstation& ws = clinic.workstation();
        FilingPlaces places = FilingPlaces::of(ws);
        places.registerLocation = proxy.through(clinic.registerLocation());
        ReconnectingAsker asker(proxy);
        asker.queueAnswer(answer);
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        captureSlots.fill(2, Qt::blue);

        proxy.armCommitDrop(afterDrop);
        PictureFiler filer(ws.db(), asker, ws.capture, captureSlots, places);
        const FilingOutcome outcome = filer.file({"L1", "x", kYmd, {}, {}});
        QCOMPARE(proxy.droppedCommits(), 1);

        const bool asked = afterDrop == AfterDrop::RefuseUntilReleased;
        QVERIFY(!asked || proxy.refusedConnections() > 0);
        QCOMPARE(outcome.everySlotFiled(), !asked || answer == AskAnswer::Yes);
        if (asked) {
            // The user reads the driver's own reason, not an empty one.
            const Question& question = asker.questions().first();
            QCOMPARE(question.title, QStringLiteral("저장에러"));
            QVERIFY2(!question.text.contains(QLatin1String("내용: \n")), qPrintable(question.text));
            QVERIFY2(question.text.contains(QLatin1String("server closed the connection")), qPrintable(question.text));
            QCOMPARE(asker.questions().size(), answer == AskAnswer::Yes ? 1 : 2);
        } else {
            QVERIFY(asker.questions().isEmpty());
        }
        // Filing again, as the user does after a failure, files nothing twice.
        PictureFiler again(ws.db(), asker, ws.capture, captureSlots, places);
        QVERIFY(again.file({"L1", "x", kYmd, {}, {}}).everySlotFiled());

        QCOMPARE(keysOf(clinic, "L1"), (QStringList{kYmd + "^L1^1", kYmd + "^L1^2"}));
        // Every row's file is there with its own picture, and no other file.
        const QDir folder(clinic.pictureFolder());
        QStringList files;
        for (const QVariant& name :
             clinic.registerTable().column("select picnm from capture where code = 'L1' order by picno"))
            files << "L1." + name.toString().trimmed();
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), files);
        QVERIFY(near(fileColour(folder.filePath(files.value(0))), Qt::red));
        QVERIFY(near(fileColour(folder.filePath(files.value(1))), Qt::blue));
    }

    void lostCommitAnswerSavesThePatientOnce_data()
    {
        QTest::addColumn<AfterDrop>("afterDrop");
        QTest::newRow("patient table answers again") << AfterDrop::KeepServing;
        QTest::newRow("patient table unreachable, retried") << AfterDrop::RefuseUntilReleased;
    }
    void lostCommitAnswerSavesThePatientOnce()
    {
        QFETCH(AfterDrop, afterDrop);
        ORTIVUE_REQUIRE_BACKEND(Backend::Postgres);
        ClinicFixture clinic(Backend::Postgres);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::CommitDroppingProxy proxy(clinic.personLocation());
        QVERIFY(proxy.ok());
        Workstation& ws = clinic.workstation();
        FilingPlaces places = FilingPlaces::of(ws);
        places.personLocation = proxy.through(clinic.personLocation());
        ReconnectingAsker asker(proxy);
        asker.queueAnswer(AskAnswer::Yes);
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);

        proxy.armCommitDrop(afterDrop);
        PictureFiler filer(ws.db(), asker, ws.capture, captureSlots, places);
        QVERIFY(filer.file({"P1", QStringLiteral("김철수"), kYmd, {}, {}}).everySlotFiled());
        QCOMPARE(proxy.droppedCommits(), 1);

        // Told it was not saved only while that could not be known; the retry adds no second row.
        QStringList told;
        for (const Question& question : asker.questions())
            told << question.text;
        QCOMPARE(told.filter(QStringLiteral("신상자료를 저장하지 못하였습니다")).size(),
                 afterDrop == AfterDrop::RefuseUntilReleased ? 1 : 0);
        QCOMPARE(clinic.personTable().value("select count(*) from person where code = 'P1'").toInt(), 1);
        QCOMPARE(clinic.personTable().value("select nm from person where code = 'P1'").toString().trimmed(),
                 QStringLiteral("김철수"));
    }

    void registerFaultIsAskedAboutOncePerAttempt_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("locked");
        QTest::newRow("sqlite: register locked by another program") << Backend::Sqlite << true;
        for (const Backend backend : test::allBackends())
            QTest::newRow(test::rowTag(backend, "column missing")) << backend << false;
    }
    void registerFaultIsAskedAboutOncePerAttempt()
    {
        CLINIC(clinic);
        QFETCH(bool, locked);
        Workstation& ws = clinic.workstation();
        ws.db().setBusyTimeoutMs(200);
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        // The schema is known to the engine before the other program changes it.
        QVERIFY(fileSlots(clinic, captureSlots, {"F1", "x", kYmd, {}, {}}).everySlotFiled());
        captureSlots.fill(2, Qt::blue);
        OtherProgram& reg = clinic.registerTable();
        if (locked) {
            QVERIFY(reg.exec("begin"));
            QVERIFY(reg.exec("delete from capture where tn1 = 99"));
        } else {
            QVERIFY2(reg.exec("alter table capture drop column tt3"), qPrintable(reg.lastError()));
        }
        const int waitsBefore = ws.db().busyWaits();
        clinic.asker().clear();
        clinic.asker().queueAnswer(AskAnswer::Yes);
        clinic.asker().queueAnswer(AskAnswer::No);

        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"F1", "x", kYmd, {}, {}});
        if (locked)
            QVERIFY(reg.exec("rollback"));
        QVERIFY(!outcome.everySlotFiled());
        // A lock is waited for once per attempt the user asks for; a missing column is no
        // numbering clash to try again and again, but the database's own reason at once.
        const QList<Question> questions = clinic.asker().questions();
        QCOMPARE(questions.size(), 3); // two retry questions, then what was not filed
        QCOMPARE(ws.db().busyWaits() - waitsBefore, locked ? 2 : 0);
        if (!locked)
            QVERIFY2(questions.first().text.contains(QLatin1String("tt3")), qPrintable(questions.first().text));
        QCOMPARE(reg.value("select count(*) from capture where code = 'F1'").toInt(), 1);
        QCOMPARE(QDir(clinic.pictureFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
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
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"C1", "x", kYmd, {}, {}});
        QVERIFY(outcome.everySlotFiled());
        QCOMPARE(outcome.slotResults[0].number, 4);
        QCOMPARE(outcome.slotResults[1].number, 6);
        QFile file(orphan);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not ours"));
    }

    void numberNinetyNineIsTheLast_data() { test::addBackendRows(); }
    void numberNinetyNineIsTheLast()
    {
        CLINIC(clinic);
        QVERIFY(clinic.registerTable().exec(
            "insert into capture (\"key\", code, ymd, picno, picnm, tn1, tn3) values (?, ?, ?, ?, ?, ?, ?)",
            {kYmd + "^C9^98", "C9", kYmd, 98, kYmd + "98", 0, 9}));
        test::MemorySlots captureSlots(clinic.workstation().capture);
        for (int slot = 2; slot <= 4; ++slot)
            captureSlots.fill(slot, Qt::red);
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"C9", "x", kYmd, {}, {}});
        QCOMPARE(outcome.slotResults.size(), 3);
        QVERIFY(outcome.slotResults[0].filed);
        QCOMPARE(outcome.slotResults[0].number, 99);
        QVERIFY(!outcome.slotResults[1].filed);
        QVERIFY(!outcome.slotResults[2].filed);
        QCOMPARE(clinic.asker().questions().size(), 1);
        const QString message = clinic.asker().questions().first().text;
        QVERIFY2(message.contains("3번 화상") && message.contains("4번 화상") && message.contains("99"), qPrintable(message));
        QVERIFY(!message.contains("2번 화상"));
        QVERIFY(captureSlots.slotPicture(3).holdsPicture());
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
        ws.capture.Pic_Title[2] = QStringLiteral("치주'%");
        ws.capture.Pic_Mm[2] = QStringLiteral("소견");
        QVERIFY(fileSlots(clinic, captureSlots, {"55", "x", kYmd, QStringLiteral("대"), QString()}).everySlotFiled());
        OtherProgram& reg = clinic.registerTable();
        QCOMPARE(reg.value("select tt2 from capture where \"key\" = ?", {kYmd + "^55^2"}).toString().trimmed(), QStringLiteral("치주'%"));
        QCOMPARE(reg.value("select picmm from capture where \"key\" = ?", {kYmd + "^55^2"}).toString(), QStringLiteral("소견"));
        QCOMPARE(reg.value("select code from capture where \"key\" = ?", {"55." + kYmd + "2"}).toString().trimmed(), QStringLiteral("치주'%"));
        QCOMPARE(reg.value("select count(*) from capture where \"key\" like '55.%'").toInt(), 1);
    }

    void unsafeChartNumberIsRefusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("chartNo");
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
        CLINIC(clinic, {{40, QStringLiteral("/nonexistent-folder/pictures")}});
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(2, Qt::red);
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"C2", "x", kYmd, {}, {}});
        QCOMPARE(outcome.status, FilingOutcome::Status::Filed);
        QVERIFY(!outcome.everySlotFiled());
        QCOMPARE(clinic.registerTable().value("select count(*) from capture").toInt(), 0);
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY(clinic.asker().questions().first().text.contains("2번 화상"));
        QVERIFY(clinic.asker().questions().first().text.contains("/nonexistent-folder/pictures"));
        QVERIFY(captureSlots.slotPicture(2).holdsPicture());
        QVERIFY(captureSlots.label(2).isEmpty());
    }

    void unreachableRegisterNumbersNothing_data() { test::addBackendRows(); }
    void unreachableRegisterNumbersNothing()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        const QString missing = backend == Backend::Sqlite
            ? QStringLiteral("/nonexistent-folder/register")
            : QStringLiteral("postgresql://postgres@127.0.0.1:1/none");
        ClinicFixture clinic(backend, {{32, missing}});
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        clinic.asker().clear();
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"C3", "x", kYmd, {}, {}});
        QCOMPARE(outcome.status, FilingOutcome::Status::RegisterUnavailable);
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY(ws.capture.Cur_ChtNo.isEmpty());
        QVERIFY(QDir(clinic.pictureFolder()).isEmpty(QDir::Files | QDir::Hidden));
        QVERIFY(clinic.personTable().value("select count(*) from person").toInt() == 0);
    }

    void zeroLengthRegisterIsReportedNotRecreated()
    {
        test::TempFolder elsewhere;
        {
            QFile empty(elsewhere.file("capture.db"));
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        ClinicFixture clinic(Backend::Sqlite, {{32, elsewhere.file("capture")}});
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        clinic.asker().clear();
        test::MemorySlots captureSlots(clinic.workstation().capture);
        captureSlots.fill(1, Qt::red);
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"Z1", "x", kYmd, {}, {}});
        QCOMPARE(outcome.status, FilingOutcome::Status::RegisterUnavailable);
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY(
            clinic.asker().questions().first().text.startsWith("화상정보 데이타를 열 수 없어 저장하지 않았습니다.\n"));
        QVERIFY2(clinic.asker().questions().first().text.contains("capture"),
                 qPrintable(clinic.asker().questions().first().text));
        QCOMPARE(QFileInfo(elsewhere.file("capture.db")).size(), 0);
        QVERIFY(QDir(clinic.pictureFolder()).isEmpty(QDir::Files | QDir::Hidden));
    }

    void unreachablePatientTableIsReportedAndAddsNoPatient()
    {
        ClinicFixture clinic(Backend::Sqlite, {{26, QStringLiteral("/nonexistent-folder/person")}});
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        clinic.asker().clear();
        test::MemorySlots captureSlots(clinic.workstation().capture);
        captureSlots.fill(1, Qt::red);
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"C4", "x", kYmd, {}, {}});
        QVERIFY(outcome.everySlotFiled());
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY(clinic.asker().questions().first().text.contains("/nonexistent-folder/person"));
        QCOMPARE(clinic.personTable().value("select count(*) from person").toInt(), 0);
    }

    void twoWorkstationsFilingAtOnceNeverShareANumber_data() { test::addBackendRows(); }
    void twoWorkstationsFilingAtOnceNeverShareANumber()
    {
        CLINIC(clinic);
        constexpr int perProcess = 15;
        const QList<QPair<QString, QString>> runs{{"first", "#ff0000"}, {"second", "#0000ff"}};
        QList<QProcess*> processes;
        for (const auto& [name, colour] : runs) {
            auto* process = new QProcess(this);
            process->start(FILING_HELPER, {clinic.registerLocation(), clinic.personLocation(), clinic.pictureFolder(),
                                           "C7", kYmd, QString::number(perProcess), name, colour});
            processes << process;
        }
        for (QProcess* process : std::as_const(processes)) {
            QVERIFY(process->waitForFinished(120000));
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        QCOMPARE(keysOf(clinic, "C7").size(), 2 * perProcess);
        OtherProgram& reg = clinic.registerTable();
        QCOMPARE(reg.value("select count(distinct picno) from capture where code = 'C7'").toInt(), 2 * perProcess);
        QCOMPARE(reg.value("select max(picno) from capture where code = 'C7'").toInt(), 2 * perProcess);
        // Every row's file holds the picture of the process that wrote the row.
        for (const auto& [name, colour] : runs) {
            const QVariantList names = reg.column("select picnm from capture where code = 'C7' and tt3 = ?", {name});
            QCOMPARE(names.size(), perProcess);
            for (const QVariant& picture : names)
                QVERIFY(near(fileColour(QDir(clinic.pictureFolder()).filePath("C7." + picture.toString().trimmed())),
                             QColor(colour)));
        }
        QCOMPARE(QDir(clinic.pictureFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2 * perProcess);
        // Both added the new patient; the patient table holds one row for it.
        QCOMPARE(clinic.personTable().value("select count(*) from person where code = 'C7'").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(PictureFilerTest)
#include "PictureFilerTest.moc"
