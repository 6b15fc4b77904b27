/*
 * Drives `PictureFiler` through failures under it: a stopped server process, a commit whose reply
 * a proxy drops, a locked or altered register, an unreachable or zero-length register, an
 * unreachable patient table, and two helper processes filing at once. Each slot builds its own
 * `ClinicFixture` and fills in-memory capture slots with solid colours before filing them. It then
 * checks, from outside the filer, what the user was asked, the register rows, the patient rows and
 * the picture folder. `ReconnectingAsker` ties the proxy to the question on screen: it lets
 * connections through again at the moment the user is asked. Because of that, an answer that
 * retries can reach the database again.
 */
#include "capture/PictureFiler.h"
#include "capture/FilingRules.h"
#include "platform/db/DbEngine.h"
#include "platform/picture/PictureFile.h"
#include "support/ClinicFixture.h"
#include "support/CommitDroppingProxy.h"
#include "support/MemorySlots.h"
#include "support/TempFolder.h"
#include "PictureFilerStation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace ortivue;
using namespace filingtest;
using test::Backend;
using test::ClinicFixture;
using test::OtherProgram;

namespace {

// A user who, while the question is on screen, finds the network back before answering.
class ReconnectingAsker : public ScriptedAsker {
public:
    // The proxy is held by reference, so it must outlive the asker; each slot declares the proxy
    // first.
    explicit ReconnectingAsker(test::CommitDroppingProxy& proxy)
        : proxy_(proxy)
    {
    }
    // Releasing before delegating means the scripted answer is given with the network already
    // back.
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

// Lets `AfterDrop` serve as a QTest data column.
Q_DECLARE_METATYPE(AfterDrop)

// Filing when the register or the network fails under it, and when workstations race.
class PictureFilerFaultTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void silentServerConnectionIsReplacedWithinSeconds()
    {
        ORTIVUE_REQUIRE_BACKEND(Backend::Postgres);
        ClinicFixture clinic(Backend::Postgres);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        test::MemorySlots captureSlots(clinic.workstation().capture);
        captureSlots.fill(1, Qt::red);
        // This first filing leaves behind the pooled connection that the stop below makes silent.
        QVERIFY(fileSlots(clinic, captureSlots, {"S1", "x", kYmd, {}, {}}).everySlotFiled());
        // Every server process of the register but our own view stops answering: the pooled
        // connection the filer would take is silent.
        const QVariantList pids = clinic.registerTable().column(QStringLiteral(
            "select pid from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid()"));
        // Our own reading connection is left out, so the list must still hold the filer's
        // connection.
        QVERIFY(!pids.isEmpty());
        // SIGSTOP freezes each process without closing its socket, so the connection stays open
        // but never answers. If the signal is refused, the slot is skipped.
        for (const QVariant& pid : pids)
            if (::kill(pid_t(pid.toLongLong()), SIGSTOP) != 0)
                QSKIP("the test may not stop the server process");

        captureSlots.fill(2, Qt::blue);
        QElapsedTimer waited;
        waited.start();
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"S1", "x", kYmd, {}, {}});
        const qint64 elapsed = waited.elapsed();
        // The processes are resumed before any check, because a failing `QVERIFY` returns at once
        // and would leave the server frozen.
        for (const QVariant& pid : pids)
            ::kill(pid_t(pid.toLongLong()), SIGCONT);
        QVERIFY(outcome.everySlotFiled());
        // The filer must give up on the silent connection and finish on another within ten
        // seconds.
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
        // S1 ends with two rows in all: one from the first filing and one from this one.
        QCOMPARE(keysOf(clinic, "S1").size(), 2);
    }

    void lostCommitAnswerKeepsTheFilesOfTheRows_data()
    {
        QTest::addColumn<AfterDrop>("afterDrop");
        QTest::addColumn<AskAnswer>("answer");
        // With `KeepServing`, only the commit reply is lost and the register answers afterwards.
        // With `RefuseUntilReleased`, connections are refused until the asker releases the proxy,
        // so the user is asked and answers Yes or No.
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
        // Only the register goes through the proxy; the patient table and the picture folder stay
        // the workstation's own.
        places.registerLocation = proxy.through(clinic.registerLocation());
        ReconnectingAsker asker(proxy);
        asker.queueAnswer(answer);
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        captureSlots.fill(2, Qt::blue);

        proxy.armCommitDrop(afterDrop);
        PictureFiler filer(ws.db(), asker, ws.capture, captureSlots, places);
        const FilingOutcome outcome = filer.file({"L1", "x", kYmd, {}, {}});
        // Exactly one commit reply was dropped.
        QCOMPARE(proxy.droppedCommits(), 1);

        // The user is asked only while the register refused connections, and only a Yes then
        // completes the filing.
        const bool asked = afterDrop == AfterDrop::RefuseUntilReleased;
        QVERIFY(!asked || proxy.refusedConnections() > 0);
        QCOMPARE(outcome.everySlotFiled(), !asked || answer == AskAnswer::Yes);
        if (asked) {
            // The user reads the driver's own reason, not an empty one.
            const Question& question = asker.questions().first();
            QCOMPARE(question.title, QStringLiteral("저장에러"));
            // A line ending right after "내용: " would mean the driver's reason was empty.
            QVERIFY2(!question.text.contains(QLatin1String("내용: \n")), qPrintable(question.text));
            QVERIFY2(question.text.contains(QLatin1String("server closed the connection")), qPrintable(question.text));
            // Declining brings a second question after the first, while Yes files everything after
            // one question.
            QCOMPARE(asker.questions().size(), answer == AskAnswer::Yes ? 1 : 2);
        } else {
            QVERIFY(asker.questions().isEmpty());
        }
        // Filing again, as the user does after a failure, files nothing twice.
        PictureFiler again(ws.db(), asker, ws.capture, captureSlots, places);
        // The second filer starts from the same slots and places.
        QVERIFY(again.file({"L1", "x", kYmd, {}, {}}).everySlotFiled());

        // Keys are ymd^code^picno. Whichever way the commit went, exactly numbers 1 and 2 exist,
        // so a commit that did land was not filed again.
        QCOMPARE(keysOf(clinic, "L1"), (QStringList{kYmd + "^L1^1", kYmd + "^L1^2"}));
        // Every row's file is there with its own picture, and no other file.
        const QDir folder(clinic.pictureFolder());
        QStringList files;
        // File names are code, a point and the trimmed picnm, in picno order, and they are
        // compared with the folder's sorted listing.
        for (const QVariant& name :
             clinic.registerTable().column("select picnm from capture where code = 'L1' order by picno"))
            files << "L1." + name.toString().trimmed();
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), files);
        // Picture number 1 is red and number 2 is blue, so no row points at the other slot's
        // picture.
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
        // Only the patient table goes through the proxy this time.
        places.personLocation = proxy.through(clinic.personLocation());
        ReconnectingAsker asker(proxy);
        asker.queueAnswer(AskAnswer::Yes);
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);

        proxy.armCommitDrop(afterDrop);
        PictureFiler filer(ws.db(), asker, ws.capture, captureSlots, places);
        // The asker's single Yes covers the one retry question in the refused case.
        QVERIFY(filer.file({"P1", QStringLiteral("김철수"), kYmd, {}, {}}).everySlotFiled());
        QCOMPARE(proxy.droppedCommits(), 1);

        // Told it was not saved only while that could not be known; the retry adds no second row.
        QStringList told;
        for (const Question& question : asker.questions())
            told << question.text;
        QCOMPARE(told.filter(QStringLiteral("신상자료를 저장하지 못하였습니다")).size(),
                 afterDrop == AfterDrop::RefuseUntilReleased ? 1 : 0);
        // One patient row exists, holding the given name: the retry did not insert it twice.
        QCOMPARE(clinic.personTable().value("select count(*) from person where code = 'P1'").toInt(), 1);
        QCOMPARE(clinic.personTable().value("select nm from person where code = 'P1'").toString().trimmed(),
                 QStringLiteral("김철수"));
    }

    void registerFaultIsAskedAboutOncePerAttempt_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("locked");
        // The lock row runs only on SQLite, while the missing-column row runs on every backend.
        QTest::newRow("sqlite: register locked by another program") << Backend::Sqlite << true;
        for (const Backend backend : test::allBackends())
            QTest::newRow(test::rowTag(backend, "column missing")) << backend << false;
    }
    void registerFaultIsAskedAboutOncePerAttempt()
    {
        CLINIC(clinic);
        QFETCH(bool, locked);
        Workstation& ws = clinic.workstation();
        // A 200 ms busy timeout keeps each lock wait short, and `busyWaits` counts them.
        ws.db().setBusyTimeoutMs(200);
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        // The schema is known to the engine before the other program changes it.
        QVERIFY(fileSlots(clinic, captureSlots, {"F1", "x", kYmd, {}, {}}).everySlotFiled());
        captureSlots.fill(2, Qt::blue);
        OtherProgram& reg = clinic.registerTable();
        if (locked) {
            // The open transaction with a delete holds the register's write lock until the
            // rollback below.
            QVERIFY(reg.exec("begin"));
            QVERIFY(reg.exec("delete from capture where tn1 = 99"));
        } else {
            // Dropping tt3 makes any write that names that column fail.
            QVERIFY2(reg.exec("alter table capture drop column tt3"), qPrintable(reg.lastError()));
        }
        const int waitsBefore = ws.db().busyWaits();
        clinic.asker().clear();
        // The answers are Yes and then No: one retry, then the user gives up.
        clinic.asker().queueAnswer(AskAnswer::Yes);
        clinic.asker().queueAnswer(AskAnswer::No);

        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"F1", "x", kYmd, {}, {}});
        // The rollback comes before any check that could return early, so the lock never outlives
        // the slot.
        if (locked)
            QVERIFY(reg.exec("rollback"));
        QVERIFY(!outcome.everySlotFiled());
        // A lock is waited for once per attempt the user asks for; a missing column is no
        // numbering clash to try again and again, but the database's own reason at once.
        const QList<Question> questions = clinic.asker().questions();
        QCOMPARE(questions.size(), 3); // two retry questions, then what was not filed
        // The locked register is waited on twice, for the first attempt and the one retry, while
        // the missing column is never waited on.
        QCOMPARE(ws.db().busyWaits() - waitsBefore, locked ? 2 : 0);
        if (!locked)
            QVERIFY2(questions.first().text.contains(QLatin1String("tt3")), qPrintable(questions.first().text));
        // Only the first filing's row and file remain; the failed attempts left neither a row nor
        // a file.
        QCOMPARE(reg.value("select count(*) from capture where code = 'F1'").toInt(), 1);
        QCOMPARE(QDir(clinic.pictureFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void unreachableRegisterNumbersNothing_data() { test::addBackendRows(); }
    void unreachableRegisterNumbersNothing()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        // The location is a path under a folder that does not exist, or port 1 on the loopback
        // address.
        const QString missing = backend == Backend::Sqlite
            ? QStringLiteral("/nonexistent-folder/register")
            : QStringLiteral("postgresql://postgres@127.0.0.1:1/none");
        // The fixture is built with that location as an override, which leaves the register
        // unopenable, as the outcome shows.
        ClinicFixture clinic(backend, {{32, missing}});
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        clinic.asker().clear();
        Workstation& ws = clinic.workstation();
        test::MemorySlots captureSlots(ws.capture);
        captureSlots.fill(1, Qt::red);
        const FilingOutcome outcome = fileSlots(clinic, captureSlots, {"C3", "x", kYmd, {}, {}});
        QCOMPARE(outcome.status, FilingOutcome::Status::RegisterUnavailable);
        // One question is asked, no chart number is set on the capture state, and no file or
        // patient row appears, so nothing is numbered or written.
        QCOMPARE(clinic.asker().questions().size(), 1);
        QVERIFY(ws.capture.Cur_ChtNo.isEmpty());
        QVERIFY(QDir(clinic.pictureFolder()).isEmpty(QDir::Files | QDir::Hidden));
        QVERIFY(clinic.personTable().value("select count(*) from person").toInt() == 0);
    }

    void zeroLengthRegisterIsReportedNotRecreated()
    {
        test::TempFolder elsewhere;
        {
            // An empty capture.db is created at the register's location.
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
        // The file is still zero bytes, so it was not turned into a fresh database.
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
        // Filing succeeds even though the patient table cannot be opened.
        QVERIFY(outcome.everySlotFiled());
        QCOMPARE(clinic.asker().questions().size(), 1);
        // The single question names the unreachable path, and no patient row is added.
        QVERIFY(clinic.asker().questions().first().text.contains("/nonexistent-folder/person"));
        QCOMPARE(clinic.personTable().value("select count(*) from person").toInt(), 0);
    }

    void twoWorkstationsFilingAtOnceNeverShareANumber_data() { test::addBackendRows(); }
    void twoWorkstationsFilingAtOnceNeverShareANumber()
    {
        CLINIC(clinic);
        // Fifteen pictures per process gives thirty in all.
        constexpr int perProcess = 15;
        const QList<QPair<QString, QString>> runs{{"first", "#ff0000"}, {"second", "#0000ff"}};
        QList<QProcess*> processes;
        for (const auto& [name, colour] : runs) {
            auto* process = new QProcess(this);
            // Both helpers get the same places, chart C7, the count, their own name and their own
            // colour. The name appears in tt3, which the colour check below queries.
            process->start(FILING_HELPER, {clinic.registerLocation(), clinic.personLocation(), clinic.pictureFolder(),
                                           "C7", kYmd, QString::number(perProcess), name, colour});
            processes << process;
        }
        for (QProcess* process : std::as_const(processes)) {
            // Each helper gets up to two minutes to finish.
            QVERIFY(process->waitForFinished(120000));
            // On failure, the helper's standard error becomes the message.
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        QCOMPARE(keysOf(clinic, "C7").size(), 2 * perProcess);
        OtherProgram& reg = clinic.registerTable();
        // Thirty rows with thirty distinct numbers, none above thirty, means no number was shared
        // or skipped above zero.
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
        // No file beyond the thirty rows' files is left, hidden files included.
        QCOMPARE(QDir(clinic.pictureFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2 * perProcess);
        // Both added the new patient; the patient table holds one row for it.
        QCOMPARE(clinic.personTable().value("select count(*) from person where code = 'C7'").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(PictureFilerFaultTest)
#include "PictureFilerFaultTest.moc"
