// Filing killed with SIGKILL at random moments, again and again, on both backends: after the
// start-up tidy no register row is without its file and no temporary file is left. Files
// whose row never committed are listed, not removed.
#include "capture/FilingLeftovers.h"
#include "support/ClinicFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

class FilingKillTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hardKillsLeaveNoRowWithoutFileAndNoTemporary_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("runs");
        QTest::newRow("sqlite") << Backend::Sqlite << 100;
        QTest::newRow("postgres") << Backend::Postgres << 50;
    }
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
            helper.kill();
            QVERIFY(helper.waitForFinished());
            const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            for (const QString& name : left)
                temporariesSeen += FilingLeftovers::isFilingTemporary(name) ? 1 : 0;
        }

        // The next start: only files written before it took the lock are swept.
        FilingLeftovers::sweepTemporaries(folder, QDateTime::currentDateTime().addSecs(1));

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
        QVERIFY2(FilingLeftovers::unregisteredPictures(clinic.workstation().db(), clinic.registerLocation(), folder,
                                                       unregistered, error),
                 qPrintable(error));
        qInfo("%d kills: %lld rows, %d rows without file, %d temporaries seen after kills, %d left after the "
              "sweep, %lld files without row listed",
              runs, qint64(names.size()), rowsWithoutFile, temporariesSeen, temporariesLeft,
              qint64(unregistered.size()));
        QVERIFY(names.size() > 0);
        QCOMPARE(rowsWithoutFile, 0);
        QCOMPARE(temporariesLeft, 0);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), int(names.size()) + int(unregistered.size()));
    }

    void sweepTakesOnlyOurOldTemporaries()
    {
        test::TempFolder folder;
        const QStringList ours{".filing-3k9x2a.part", "..filing-3k9x2a.part.1a2b.part", ".K1.202403151.zz9.part"};
        const QStringList theirs{"K1.202403151", "notes.part", ".hidden", "K1.202403152.part"};
        for (const QString& name : ours + theirs) {
            QFile file(folder.file(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QDateTime startedAt = QDateTime::currentDateTime();
        QFile fresh(folder.file(".filing-new.part")); // written after the start
        QVERIFY(fresh.open(QIODevice::WriteOnly));
        QVERIFY(fresh.setFileTime(startedAt.addSecs(5), QFileDevice::FileModificationTime));
        fresh.close();

        QCOMPARE(FilingLeftovers::sweepTemporaries(folder.path(), startedAt.addMSecs(1)), int(ours.size()));
        for (const QString& name : theirs)
            QVERIFY2(QFile::exists(folder.file(name)), qPrintable(name));
        QVERIFY(QFile::exists(folder.file(".filing-new.part")));
    }
};

QTEST_GUILESS_MAIN(FilingKillTest)
#include "FilingKillTest.moc"
