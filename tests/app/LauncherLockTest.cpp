#include "platform/ask/ScriptedAsker.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"
#include "workstation/Workstation.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <sys/file.h>

using namespace ortivue;

// The real program against the locks of its data folder: one running copy per folder, a
// stale lock taken over, and a start that waits for another's demo clinic to be built.
class LauncherLockTest : public QObject {
    Q_OBJECT

    using Run = test::ProgramRun;

    Run runProgram(const QStringList& arguments)
    {
        return test::runProgram(QStringLiteral(ORTIVUE_BINARY), arguments, configHome_.path());
    }

    test::TempFolder configHome_;

private Q_SLOTS:
    void secondCopyOnTheSameFolderIsRefused()
    {
        test::TempFolder folder;
        QProcess first;
        first.setProcessEnvironment(test::programEnvironment(configHome_.path()));
        first.start(QStringLiteral(ORTIVUE_BINARY), {"--data-dir", folder.path()});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.file("ortivue.lock")) && QFile::exists(folder.file("setup.db")),
                                 20000);

        const Run second = runProgram({"--data-dir", folder.path(), "--screenshot", folder.file("shot.png")});
        first.kill();
        first.waitForFinished();
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.errors.contains("지금 실행중인 Ortivue이 있습니다."), qPrintable(second.errors));
    }

    void staleLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("lockContents");
        QTest::addColumn<bool>("heldByStartingCopy");
        QTest::addColumn<int>("exitCode");

        // A process that has ended: its number is free on this machine.
        QProcess ended;
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForFinished());
        const QByteArray deadLock =
            QByteArray::number(ended.processId()) + "\nortivue\n" + QSysInfo::machineHostName().toLocal8Bit() + "\n";

        QTest::newRow("empty") << QByteArray() << false << 0;
        QTest::newRow("garbage") << QByteArray("\x9c\x01 not a lock \xff\n\n") << false << 0;
        QTest::newRow("names an ended process") << deadLock << false << 0;
        // A copy that is starting holds its lock before it has written a byte.
        QTest::newRow("empty but held by a starting copy") << QByteArray() << true << 1;
    }

    void staleLockIsTakenOver()
    {
        QFETCH(QByteArray, lockContents);
        QFETCH(bool, heldByStartingCopy);
        QFETCH(int, exitCode);
        test::TempFolder folder;
        // What a first start killed at once leaves: the data folder with only its lock.
        QFile lock(folder.file("ortivue.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(lock.write(lockContents), lockContents.size());
        QVERIFY(lock.flush());
        if (heldByStartingCopy)
            QCOMPARE(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);

        for (int start = 0; start < 2; ++start) {
            const Run run = runProgram({"--data-dir", folder.path(), "--screenshot", folder.file("shot.png")});
            QCOMPARE(run.exitCode, exitCode);
            const bool tookOver = run.errors.contains("took over a stale ortivue.lock");
            QVERIFY2(tookOver == (exitCode == 0 && start == 0), qPrintable(run.errors));
        }
        QCOMPARE(QFile::exists(folder.file("setup.db")), exitCode == 0);
        QCOMPARE(QFile::exists(folder.file("ortivue.lock")), heldByStartingCopy);
    }

    // A first start killed right after it made the data folder and its build lock beside it
    // leaves both: later starts take the lock over and say so on standard error.
    void staleDemoBuildLockIsTakenOver_data()
    {
        QTest::addColumn<QByteArray>("lockContents");
        QProcess ended;
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForFinished());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x9c\x01 not a lock \xff\n\n");
        QTest::newRow("names an ended process")
            << QByteArray::number(ended.processId()) + "\nortivue\n" + QSysInfo::machineHostName().toLocal8Bit() + "\n";
    }
    void staleDemoBuildLockIsTakenOver()
    {
        QFETCH(QByteArray, lockContents);
        test::TempFolder folder;
        const QString dataDir = folder.file("clinic");
        QVERIFY(QDir().mkpath(dataDir));
        QFile lock(folder.file(".clinic.demo.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(lock.write(lockContents), lockContents.size());
        lock.close();

        for (int start = 0; start < 2; ++start) {
            const Run run = runProgram({"--data-dir", dataDir, "--screenshot", folder.file("shot.png")});
            QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
            const bool tookOver = run.errors.contains("took over a stale .clinic.demo.lock");
            QVERIFY2(tookOver == (start == 0), qPrintable(run.errors));
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"clinic", "shot.png"}));
        ScriptedAsker asker;
        Workstation workstation(dataDir, asker);
        QVERIFY(workstation.startUp());
    }

    // Another start that is building holds the lock: this one says what it waits for, and
    // goes on once the lock is free.
    void startWaitingForABuildSaysWhy()
    {
        test::TempFolder folder;
        const QString dataDir = folder.file("clinic");
        QVERIFY(QDir().mkpath(dataDir));
        QLockFile building(folder.file(".clinic.demo.lock"));
        QVERIFY(building.tryLock(0));

        QProcess start;
        start.setProcessEnvironment(test::programEnvironment(configHome_.path()));
        start.start(QStringLiteral(ORTIVUE_BINARY), {"--data-dir", dataDir, "--screenshot", folder.file("shot.png")});
        QVERIFY(start.waitForStarted());
        QString errors;
        const QString holder = QStringLiteral("process %1").arg(QCoreApplication::applicationPid());
        QTRY_VERIFY_WITH_TIMEOUT((errors += QString::fromUtf8(start.readAllStandardError())).contains(holder), 20000);
        QVERIFY2(errors.contains("waiting up to"), qPrintable(errors));
        QCOMPARE(start.state(), QProcess::Running);

        building.unlock();
        QVERIFY(start.waitForFinished(60000));
        QCOMPARE(start.exitCode(), 0);
        QVERIFY(QFile::exists(QDir(dataDir).filePath("setup.db")));
    }
};

QTEST_GUILESS_MAIN(LauncherLockTest)
#include "LauncherLockTest.moc"
