// Filing killed with SIGKILL at random moments, again and again, on both backends: after the
// start-up tidy no register row is without its file and no temporary file is left. Files
// whose row never committed are listed, not removed. The same for overwriting, deleting and
// restoring filed pictures: every picture is whole, and the bytes it had before are kept.
#include "capture/FilingLeftovers.h"
#include "history/FileContent.h"
#include "history/PictureHistory.h"
#include "history/PictureVersions.h"
#include "history/RecycleArea.h"
#include "platform/files/ProcessOwnedName.h"
#include "support/ClinicFixture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/wait.h>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

// Each test starts FILING_HELPER or HISTORY_HELPER as a child process, kills it at a random
// moment, and repeats the next start by hand: sweeping temporaries and putting recycled files
// back. It then checks the register and the picture folder against each other.
class FilingKillTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // PostgreSQL gets fewer runs than SQLite.
    void hardKillsLeaveNoRowWithoutFileAndNoTemporary_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("runs");
        QTest::newRow("sqlite") << Backend::Sqlite << 100;
        QTest::newRow("postgres") << Backend::Postgres << 50;
    }
    // Each run asks the helper for 1000 pictures of chart K9, so it is always still filing when
    // killed, and every run adds to the same register and folder.
    void hardKillsLeaveNoRowWithoutFileAndNoTemporary()
    {
        QFETCH(Backend, backend);
        QFETCH(int, runs);
        ORTIVUE_REQUIRE_BACKEND(backend);
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        const QString folder = clinic.pictureFolder();
        auto* random = QRandomGenerator::global();
        int temporariesSeen = 0;
        for (int run = 0; run < runs; ++run) {
            QProcess helper;
            helper.start(FILING_HELPER, {clinic.registerLocation(), clinic.personLocation(), folder, "K9", "20240315",
                                         "1000", "kill", "#20a040"});
            QVERIFY(helper.waitForStarted());
            QThread::msleep(random->bounded(100, 700)); // a random point of the filing loop
            // On Unix QProcess::kill sends SIGKILL, so the helper gets no chance to tidy up.
            helper.kill();
            QVERIFY(helper.waitForFinished());
            // Temporaries seen right after each kill are only counted for the report and never
            // asserted.
            const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            for (const QString& name : left)
                temporariesSeen += FilingLeftovers::isFilingTemporary(name) ? 1 : 0;
        }

        // The next start: the killed copies' temporaries are swept.
        FilingLeftovers::sweepTemporaries(folder, QDateTime::currentDateTime());

        // Every committed K9 row must have its file "K9." plus the trimmed picnm, trimmed so that
        // a padded column value still builds the name.
        int rowsWithoutFile = 0;
        const QVariantList names =
            clinic.registerTable().column(QStringLiteral("select picnm from capture where code = 'K9'"));
        for (const QVariant& name : names)
            if (!QFile::exists(QDir(folder).filePath("K9." + name.toString().trimmed())))
                ++rowsWithoutFile;
        int temporariesLeft = 0;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            temporariesLeft += FilingLeftovers::isFilingTemporary(name) ? 1 : 0;
        QStringList unregistered;
        QString error;
        // Files with no row are only listed and stay in the folder, which the final count relies
        // on.
        QVERIFY2(FilingLeftovers::unregisteredPictures(clinic.workstation().db(), clinic.registerLocation(), folder,
                                                       unregistered, error),
                 qPrintable(error));
        qInfo("%d kills: %lld rows, %d rows without file, %d temporaries seen after kills, %d left after the "
              "sweep, %lld files without row listed",
              runs, qint64(names.size()), rowsWithoutFile, temporariesSeen, temporariesLeft,
              qint64(unregistered.size()));
        // At least one picture must have committed, or the kills proved nothing.
        QVERIFY(names.size() > 0);
        QCOMPARE(rowsWithoutFile, 0);
        QCOMPARE(temporariesLeft, 0);
        // Non-hidden files are counted, which leaves the hidden temporaries out. Each such file is
        // either named by a row or listed as unregistered, so the two counts add up to the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), int(names.size()) + int(unregistered.size()));
    }

    // Every backend is paired with every action: 30 kills each on SQLite and 15 on the other
    // backend.
    void hardKillsWhileChangingFiledPicturesLoseNothing_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("runs");
        for (const Backend backend : test::allBackends())
            for (const char* action : {"overwrite", "delete", "restore"})
                QTest::newRow(test::rowTag(backend, action))
                    << backend << QString::fromLatin1(action) << (backend == Backend::Sqlite ? 30 : 15);
    }
    // The helper is asked for 1000 changes so that each kill lands inside the changes. After every
    // kill the next start is repeated and all three pictures are checked.
    void hardKillsWhileChangingFiledPicturesLoseNothing()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, action);
        QFETCH(int, runs);
        ORTIVUE_REQUIRE_BACKEND(backend);
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        const QString folder = clinic.pictureFolder();
        // Three pictures, each written over once so each has an earlier version.
        QVERIFY(runToEnd(FILING_HELPER, {clinic.registerLocation(), clinic.personLocation(), folder, "K7", "20240315",
                                         "3", "kill", "#a04020"}));
        // The first overwrite of each picture is what gives it an earlier version.
        QVERIFY(runToEnd(HISTORY_HELPER, {clinic.registerLocation(), folder, "K7", "overwrite", "1"}));
        // PictureHistory carries this process's identity and is what putBackUnrecorded restores
        // recycled files through.
        PictureHistory history(clinic.workstation().db(), clinic.registerLocation(), folder,
                               HistoryIdentity::ofThisProcess());
        auto* random = QRandomGenerator::global();
        int givenBack = 0;
        for (int run = 0; run < runs; ++run) {
            QProcess helper;
            helper.start(HISTORY_HELPER, {clinic.registerLocation(), folder, "K7", action, "1000"});
            QVERIFY(helper.waitForStarted());
            QThread::msleep(random->bounded(50, 400)); // a random point of the changes
            helper.kill();
            QVERIFY(helper.waitForFinished());
            // A crash exit shows the kill landed. A helper that had already ended, or failed on
            // its own, fails here and shows its stderr.
            QVERIFY2(helper.exitStatus() == QProcess::CrashExit, helper.readAllStandardError().constData());

            // The next start.
            const QDateTime now = QDateTime::currentDateTime();
            // Temporaries are swept before recycled files are put back, matching the start order
            // being checked. The number put back is summed for the report.
            FilingLeftovers::sweepTemporaries(folder, now);
            givenBack += RecycleArea::putBackUnrecorded(history, now);
            const QString problems = historyProblems(clinic, folder);
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("after kill %1: %2").arg(run).arg(problems)));
        }
        qInfo("%d kills: %d audit lines, %d recycled files given back at the next start", runs,
              clinic.registerTable().value("select count(*) from picture_audit").toInt(), givenBack);
        // And the pictures still take every change.
        for (const char* each : {"overwrite", "delete", "restore"})
            QVERIFY(runToEnd(HISTORY_HELPER, {clinic.registerLocation(), folder, "K7", each, "1"}));
        // After the last round of changes the register and the files must still agree.
        QCOMPARE(historyProblems(clinic, folder), QString());
    }

    // Owner tags take the form host.pid. The id of a process that has already ended comes from
    // running "true" and waiting for it. Files owned by ended processes go at any age, while this
    // running process's files stay even at two days. Another host's files, or files naming no
    // owner, go only once old. Names that are not filing temporaries always stay.
    void sweepTakesOnlyTemporariesNoRunningWorkstationOwns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("removed");

        QProcess ended;
        ended.start(QStringLiteral("true"));
        ended.waitForStarted();
        const qint64 endedPid = ended.processId();
        ended.waitForFinished();
        // The host is the part of this process's tag before its first point.
        const QString host = processOwnerTag().section(u'.', 0, 0);
        const QString gone = QStringLiteral("%1.%2").arg(host).arg(endedPid);
        const QString mine = processOwnerTag();
        const QString elsewhere = QStringLiteral("elsewhere.%1").arg(endedPid);
        constexpr int kTwoDays = 2 * 24 * 3600;

        QTest::newRow("filing file of an ended process") << ".filing-" + gone + ".3k9x2a.part" << 0 << true;
        // A pending file made from a filing file starts with two points and carries both owner
        // tags.
        QTest::newRow("its pending file") << "..filing-" + gone + ".3k9x2a.part." + gone + ".1a2b.part" << 0 << true;
        QTest::newRow("pending picture of an ended process") << ".K1.202403151." + gone + ".zz9.part" << 0 << true;
        QTest::newRow("filing file of a running process") << ".filing-" + mine + ".3k9x2a.part" << kTwoDays << false;
        QTest::newRow("pending picture of a running process") << ".K1.202403151." + mine + ".zz9.part" << 0 << false;
        // Process 1 runs, but started long after a file dated 2000 was written: the id is
        // another process's now.
        QTest::newRow("id of a process started after the file")
            << ".filing-" + host + ".1.3k9x2a.part" << (QDate::currentDate().year() - 2000) * 366 * 24 * 3600 << true;
        QTest::newRow("another host's, fresh") << ".filing-" + elsewhere + ".3k9x2a.part" << 3600 << false;
        QTest::newRow("another host's, two days old") << ".filing-" + elsewhere + ".3k9x2a.part" << kTwoDays << true;
        QTest::newRow("no owner named, fresh") << ".filing-3k9x2a.part" << 0 << false;
        // Neither an owner nor a hidden name for the last one, which is not a filing temporary, so
        // it stays despite its age.
        QTest::newRow("no owner named, two days old") << ".K1.202403151.zz9.part" << kTwoDays << true;
        for (const char* name : {"K1.202403151", "notes.part", ".hidden", "K1.202403152.part"})
            QTest::newRow(name) << QString::fromLatin1(name) << kTwoDays << false;
    }
    // Writes an empty file under the row's name and sets its modification time back by the row's
    // age. The sweep must return 1 and remove it, or return 0 and leave it.
    void sweepTakesOnlyTemporariesNoRunningWorkstationOwns()
    {
        QFETCH(QString, name);
        QFETCH(int, ageSeconds);
        QFETCH(bool, removed);
        test::TempFolder folder;
        const QDateTime now = QDateTime::currentDateTime();
        QFile file(folder.file(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // setFileTime only works on an open file, so it is set before close.
        QVERIFY(file.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(FilingLeftovers::sweepTemporaries(folder.path(), now), removed ? 1 : 0);
        QCOMPARE(QFile::exists(folder.file(name)), !removed);
    }

    // Two workstations share one picture folder: one files while the other starts. The
    // starting one's sweep must leave the filing's temporary files alone.
    void startingBesideAFilingWorkstationLeavesItsFilesAlone()
    {
        ClinicFixture clinic(Backend::Sqlite);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        const QString folder = clinic.pictureFolder();
        // Keeping the count under that limit lets all 90 pictures file on one chart and date.
        constexpr int kPictures = 90; // numbers of one chart and date run to 99
        QProcess filing;
        filing.start(FILING_HELPER, {clinic.registerLocation(), clinic.personLocation(), folder, "K8", "20240316",
                                     QString::number(kPictures), "beside", "#2040a0"});
        QVERIFY(filing.waitForStarted());
        // The raw pid is kept for SIGSTOP, SIGCONT and waitid, which QProcess does not offer.
        const pid_t pid = pid_t(filing.processId());
        const auto holdsTemporary = [&folder] {
            const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            return std::any_of(names.begin(), names.end(), FilingLeftovers::isFilingTemporary);
        };
        // Freeze the other workstation at a moment it holds a temporary file.
        const auto frozenHoldingTemporary = [&] {
            // The temporary is looked for again after the stop. Between the first look and the
            // stop the helper may have renamed or removed it, and then it is resumed and the
            // search goes on.
            if (filing.state() != QProcess::Running || !holdsTemporary())
                return false;
            ::kill(pid, SIGSTOP);
            // False when the helper ended before stopping, so the loop keeps looking while time
            // remains.
            if (!waitUntilStopped(pid))
                return false; // it ended
            if (holdsTemporary())
                return true;
            ::kill(pid, SIGCONT);
            return false;
        };
        // A temporary lives only for a moment of each filing, so the folder is looked at without
        // a pause until one is caught; a look every few dozen milliseconds can miss them all.
        QElapsedTimer looking;
        looking.start();
        bool frozen = false;
        // Gives up after 60 seconds. processEvents lets QProcess notice the child's state.
        while (!frozen && looking.elapsed() < 60000) {
            QCoreApplication::processEvents();
            frozen = frozenHoldingTemporary();
        }
        QVERIFY(frozen);

        // The sweep is given a start time after the temporary was written. It must still remove
        // nothing, because the stopped owner is alive.
        const QDateTime startOfTheOther = QDateTime::currentDateTime().addSecs(1);
        QCOMPARE(FilingLeftovers::sweepTemporaries(folder, startOfTheOther), 0);
        QVERIFY(holdsTemporary());

        ::kill(pid, SIGCONT);
        // Resumes the helper and allows up to two minutes to finish all 90 pictures.
        QVERIFY(filing.waitForFinished(120000));
        // Exit code 0 from the helper means every picture was filed and no question was asked.
        QVERIFY2(filing.exitStatus() == QProcess::NormalExit && filing.exitCode() == 0,
                 filing.readAllStandardError().constData());
        const QVariantList names =
            clinic.registerTable().column(QStringLiteral("select picnm from capture where code = 'K8'"));
        // Every one of the 90 pictures must have both a row and its file, including the one caught
        // during the sweep.
        QCOMPARE(names.size(), kPictures);
        for (const QVariant& name : names)
            QVERIFY(QFile::exists(QDir(folder).filePath("K8." + name.toString().trimmed())));
    }

private:
    // Waits up to two minutes and prints the helper's stderr when it does not end normally with
    // code 0. Returns true only in that case.
    static bool runToEnd(const QString& program, const QStringList& arguments)
    {
        QProcess helper;
        helper.start(program, arguments);
        const bool ended = helper.waitForFinished(120000);
        if (!ended || helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0)
            qWarning("%s", helper.readAllStandardError().constData());
        return ended && helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0;
    }

    static bool wholeJpeg(const QByteArray& bytes)
    {
        // A whole JPEG begins with the start-of-image marker and ends with the end-of-image
        // marker.
        return bytes.startsWith("\xff\xd8") && bytes.endsWith("\xff\xd9");
    }

    // What is wrong with the three pictures of K7 after a kill and the next start: a row
    // without its file, a picture that is not whole, bytes the register last knew that are
    // neither the file's nor kept as a version, a deleted picture whose bytes are gone, a
    // picture file no row names, or a picture missing altogether.
    static QString historyProblems(ClinicFixture& clinic, const QString& folder)
    {
        QStringList problems;
        test::OtherProgram& reg = clinic.registerTable();
        QSet<QString> pictures;
        // Only rows whose tn1 is 0 are treated as live pictures here.
        for (const QVariant& name : reg.column("select picnm from capture where code = 'K7' and tn1 = 0")) {
            const QString file = "K7." + name.toString().trimmed();
            pictures.insert(file);
            QFile picture(QDir(folder).filePath(file));
            if (!picture.open(QIODevice::ReadOnly)) {
                // The recycle folder's file names are added to the message to show where a missing
                // file went.
                problems << file + " has a row but no file (recycled: "
                                + QDir(PictureVersions::recycleFolder(folder)).entryList(QDir::Files).join(u',') + ")";
                continue;
            }
            const QByteArray bytes = picture.readAll();
            if (!wholeJpeg(bytes))
                problems << file + " is not a whole picture";
            const QString known = reg.value("select sha256 from picture_content where file = ?", {file}).toString();
            const QString kept = PictureVersions::versionPath(folder, known);
            if (known.isEmpty())
                problems << file + " has no content row";
            else if (known != sha256Of(bytes) && contentOfFile(kept).sha256 != known)
                problems << file + " lost the bytes the register knew";
        }
        const QVariantList recycled = reg.column("select recycled_file from picture_recycled where code = 'K7'");
        for (int row = 0; row < recycled.size(); ++row) {
            // The three recycled columns are read by separate queries and matched by position.
            const QString file = reg.column("select file from picture_recycled where code = 'K7'").at(row).toString();
            const QString sha256 = reg.column("select sha256 from picture_recycled where code = 'K7'").at(row).toString();
            pictures.insert(file);
            // A deleted picture's bytes must survive in its recycled file or as a kept version.
            if (contentOfFile(recycled[row].toString()).sha256 != sha256
                && contentOfFile(PictureVersions::versionPath(folder, sha256)).sha256 != sha256)
                problems << file + " was deleted and its bytes are gone";
        }
        QStringList unregistered;
        QString error;
        if (!FilingLeftovers::unregisteredPictures(clinic.workstation().db(), clinic.registerLocation(), folder,
                                                   unregistered, error))
            problems << error;
        for (const QString& file : std::as_const(unregistered))
            problems << file + " has no row";
        // Live and recycled names are gathered in one set, so a picture appearing in both counts
        // once and exactly three must remain.
        if (pictures.size() != 3)
            problems << QStringLiteral("%1 pictures instead of 3").arg(pictures.size());
        return problems.join(QStringLiteral("; "));
    }

    // Waits for the stop to take effect, leaving the child's state for QProcess to collect;
    // false when it ended instead.
    static bool waitUntilStopped(pid_t pid)
    {
        siginfo_t info{};
        // WNOWAIT leaves the child waitable so QProcess can still collect it. WEXITED makes the
        // call return when the child ended instead, and si_code tells the two cases apart.
        return ::waitid(P_PID, id_t(pid), &info, WSTOPPED | WEXITED | WNOWAIT) == 0 && info.si_code == CLD_STOPPED;
    }
};

// Runs the tests without a GUI. The moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_GUILESS_MAIN(FilingKillTest)
#include "FilingKillTest.moc"
