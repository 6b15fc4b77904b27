/*
 * Tests the verify command and the clinic backup against a clinic with three filed pictures, the
 * second of which was edited and refiled. The versions folder therefore holds exactly one file.
 * Verify is expected to end with 0 when clean, 1 when it has findings and 2 when it cannot run.
 * The damage test breaks the clinic in one way per row and expects a single finding from the full
 * run. The backup tests check that later runs copy only what changed, that a copied SQLite
 * register verifies against its copied pictures, and that a failing disk leaves an incomplete
 * marker instead of a complete one.
 */
#include "capture/PictureFiler.h"
#include "sharedslots/VisitEditLoad.h"
#include "history/ClinicBackup.h"
#include "history/FileContent.h"
#include "history/HistoryCommands.h"
#include "history/PictureVerify.h"
#include "history/PictureVersions.h"
#include "platform/db/DbEngine.h"
#include "support/ClinicFixture.h"
#include "support/MemorySlots.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <sys/resource.h>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;

namespace {

const QString kYmd = QStringLiteral("20240315");

// A clinic with three filed pictures of patient 777; the second was edited and filed again,
// so the versions folder holds its first file.
struct Clinic {
    ClinicFixture clinic;
    // Bound to the capture state of the workstation that clinic owns, so clinic is declared first.
    test::MemorySlots captureSlots;

    explicit Clinic(Backend backend)
        : clinic(backend)
        , captureSlots(clinic.workstation().capture)
    {
    }
    Workstation& ws() { return clinic.workstation(); }
    QString picture(int number) const
    {
        // Number 3 gives 777.202403153 in the picture folder.
        return QDir(clinic.pictureFolder()).filePath(QStringLiteral("777.") + kYmd + QString::number(number));
    }
    bool file()
    {
        PictureFiler filer(ws().db(), ws().asker(), ws().capture, captureSlots, FilingPlaces::of(ws()));
        return filer.file({QStringLiteral("777"), QStringLiteral("환자"), kYmd, {}, {}}).everySlotFiled();
    }
    // Files red, green and blue pictures in slots 1 to 3, reloads the visit, turns slot 2 yellow
    // and files again. The result is that only picture 2 has a kept version.
    bool fileThreeAndEditOne()
    {
        captureSlots.fill(1, Qt::red);
        captureSlots.fill(2, Qt::green);
        captureSlots.fill(3, Qt::blue);
        ws().capture.Pic_Title[1] = QStringLiteral("크라운"); // a title link row names the file too
        if (!file())
            return false;
        loadVisitForEditing(ws(), captureSlots, QStringLiteral("777"), QStringLiteral("환자"), kYmd);
        Picture edited = captureSlots.slotPicture(2);
        edited.mutableImage().fill(Qt::yellow);
        captureSlots.setSlotPicture(2, edited);
        return file();
    }
    // Returns the full path of the single file in the versions folder, or an empty string when
    // there are none or several.
    QString onlyVersion() const
    {
        const QStringList versions =
            QDir(PictureVersions::versionsFolder(clinic.pictureFolder())).entryList(QDir::Files);
        return versions.size() == 1 ? PictureVersions::versionsFolder(clinic.pictureFolder()) + u'/' + versions.first()
                                    : QString();
    }
    // Runs the verify command in quick or full mode, appending its report lines to out and
    // dropping its error stream. It returns the command's exit value.
    int verify(bool full, QString& out)
    {
        QTextStream lines(&out);
        QString errors;
        QTextStream err(&errors);
        return verifyCommand(ws(), full, lines, err);
    }
};

// One row per kind of harm the damage test inflicts.
enum class Damage { RemovedFile, OrphanFile, FlippedByte, FlippedByteSameTime, TruncatedVersion };

// Changes one bit of the byte in the middle of the file, so the size stays the same while the hash
// changes. keepTime then sets the modification time back to its old value or moves it five seconds
// later.
void flipByte(const QString& path, bool keepTime)
{
    const QDateTime written = QFileInfo(path).lastModified();
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot open %s", qPrintable(path));
    // The first seek positions the read, and the second returns to the same offset because getChar
    // moved past it.
    file.seek(file.size() / 2);
    char byte = 0;
    file.getChar(&byte);
    file.seek(file.size() / 2);
    file.putChar(char(byte ^ 0x10));
    file.flush(); // written now, so the time set below is the last
    if (keepTime)
        file.setFileTime(written, QFileDevice::FileModificationTime);
    else
        file.setFileTime(written.addSecs(5), QFileDevice::FileModificationTime);
}

} // namespace

Q_DECLARE_METATYPE(Damage)

#define CLINIC(name)                                                                                                   \
    QFETCH(Backend, backend);                                                                                          \
    ORTIVUE_REQUIRE_BACKEND(backend);                                                                                  \
    Clinic name(backend);                                                                                              \
    QVERIFY2(name.clinic.ok(), qPrintable(name.clinic.error()))

class VerifyBackupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // quickFinds says whether the quick verify also notices the damage. finding is the start of
    // the one line the full verify must print.
    void verifyFindsEachKindOfDamage_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<bool>("quickFinds");
        QTest::addColumn<QString>("finding");
        for (const Backend backend : test::allBackends()) {
            QTest::newRow(test::rowTag(backend, "removed file"))
                << backend << Damage::RemovedFile << true << (QStringLiteral("missing file: 777.") + kYmd + QStringLiteral("1 (row ") + kYmd + QStringLiteral("^777^1)"));
            QTest::newRow(test::rowTag(backend, "orphan file"))
                << backend << Damage::OrphanFile << true << QStringLiteral("orphan file: stray.jpg");
            QTest::newRow(test::rowTag(backend, "flipped byte"))
                << backend << Damage::FlippedByte << true << (QStringLiteral("hash mismatch: 777.") + kYmd + u'3');
            QTest::newRow(test::rowTag(backend, "flipped byte, time kept"))
                << backend << Damage::FlippedByteSameTime << false << (QStringLiteral("hash mismatch: 777.") + kYmd + u'3');
            QTest::newRow(test::rowTag(backend, "truncated version"))
                << backend << Damage::TruncatedVersion << true << QStringLiteral("damaged version: ");
        }
    }
    // Verifies the undamaged clinic first, so that any later exit value or line comes from the
    // single damage applied here.
    void verifyFindsEachKindOfDamage()
    {
        QFETCH(Damage, damage);
        QFETCH(bool, quickFinds);
        QFETCH(QString, finding);
        CLINIC(clinic);
        QVERIFY(clinic.fileThreeAndEditOne());
        QString out;
        QCOMPARE(clinic.verify(false, out), 0);
        // The full run must also print nothing before any damage, since out is compared as empty
        // after both runs.
        QCOMPARE(clinic.verify(true, out), 0);
        QCOMPARE(out, QString());

        switch (damage) {
        case Damage::RemovedFile:
            QVERIFY(QFile::remove(clinic.picture(1)));
            break;
        case Damage::OrphanFile: {
            QFile stray(QDir(clinic.clinic.pictureFolder()).filePath(QStringLiteral("stray.jpg")));
            QVERIFY(stray.open(QIODevice::WriteOnly));
            stray.write("not filed");
            break;
        }
        case Damage::FlippedByte:
        case Damage::FlippedByteSameTime:
            flipByte(clinic.picture(3), damage == Damage::FlippedByteSameTime);
            break;
        case Damage::TruncatedVersion: {
            const QString version = clinic.onlyVersion();
            QVERIFY(!version.isEmpty());
            QFile file(version);
            // Gives the owner write permission so the resize is not refused by the kept version's
            // permissions.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QVERIFY(file.resize(file.size() / 2));
            break;
        }
        }

        out.clear();
        // Quick mode reports 1 only for the rows marked quickFinds; for the same-time flip it must
        // still return 0.
        QCOMPARE(clinic.verify(false, out), quickFinds ? 1 : 0);
        out.clear();
        // The full run finds every kind of damage and reports exactly one line for it.
        QCOMPARE(clinic.verify(true, out), 1);
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(finding), qPrintable(lines.first()));
    }

    void verifyThatCannotRunEndsWithTwo_data() { test::addBackendRows(); }
    // Removing the whole picture folder leaves verify nothing to check, which must end with 2
    // rather than with findings.
    void verifyThatCannotRunEndsWithTwo()
    {
        CLINIC(clinic);
        QVERIFY(QDir(clinic.clinic.pictureFolder()).removeRecursively());
        QString out;
        QCOMPARE(clinic.verify(false, out), 2);
    }

    void backupCopiesOnlyChangesAndItsCopyPassesVerify_data() { test::addBackendRows(); }
    void backupCopiesOnlyChangesAndItsCopyPassesVerify()
    {
        CLINIC(clinic);
        QVERIFY(clinic.fileThreeAndEditOne());
        test::TempFolder target;
        // The same request is reused for every run, so each later run finds the earlier copies at
        // the target.
        const BackupRequest request = backupRequestFor(clinic.ws(), target.path());

        const BackupReport first = backupClinic(clinic.ws().db(), request);
        QVERIFY2(first.complete, qPrintable(first.error + first.findings.join(u'\n')));
        QCOMPARE(first.copied, 4); // three pictures and one version
        QVERIFY(QFile::exists(target.file(QStringLiteral("BACKUP-COMPLETE"))));
        QVERIFY(!QFile::exists(target.file(QStringLiteral("BACKUP-INCOMPLETE"))));

        // Nothing changed since the first run, so all four files are counted unchanged and none
        // are copied.
        const BackupReport second = backupClinic(clinic.ws().db(), request);
        QVERIFY(second.complete);
        QCOMPARE(second.copied, 0);
        QCOMPARE(second.unchanged, 4);

        // One picture edited and filed again: the new file and the version of the old one.
        loadVisitForEditing(clinic.ws(), clinic.captureSlots, QStringLiteral("777"), QStringLiteral("환자"), kYmd);
        Picture edited = clinic.captureSlots.slotPicture(3);
        edited.mutableImage().fill(Qt::cyan);
        clinic.captureSlots.setSlotPicture(3, edited);
        QVERIFY(clinic.file());
        const BackupReport third = backupClinic(clinic.ws().db(), request);
        QVERIFY(third.complete);
        // Refiling picture 3 changes its file and adds its old file as a new version: two copies,
        // while the other files are left alone.
        QCOMPARE(third.copied, 2);

        // The copied picture must match the newly refiled bytes, not the earlier ones.
        QFile copy(target.file(QStringLiteral("pictures/777.") + kYmd + u'3'));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QFile original(clinic.picture(3));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), original.readAll());

        // The copy stands on its own: its register against its pictures.
        if (backend == Backend::Sqlite) {
            // Verifies the backup on its own by pointing the register at the copied database file,
            // named after the clinic's resolved register, and the pictures at the copied folder.
            DbEngine engine;
            VerifyRequest verify;
            verify.registerLocation =
                target.file(QStringLiteral("databases/") + QFileInfo(DbEngine::resolvedLocation(clinic.clinic.registerLocation())).fileName());
            verify.pictureFolder = target.file(QStringLiteral("pictures"));
            verify.full = true;
            const VerifyReport report = verifyPictures(engine, verify);
            QVERIFY2(report.ran, qPrintable(report.error));
            QCOMPARE(report.findings, QStringList());
        }
    }

    // Runs only on SQLite and holds the process file-size limit low while one backup runs. The run
    // must end incomplete with an error and the incomplete marker, and a later run with the limit
    // restored must complete.
    void aTargetThatFillsUpIsNeverCalledComplete()
    {
        ORTIVUE_REQUIRE_BACKEND(Backend::Sqlite);
        Clinic clinic(Backend::Sqlite);
        QVERIFY(clinic.clinic.ok());
        QVERIFY(clinic.fileThreeAndEditOne());
        test::TempFolder target;
        const BackupRequest request = backupRequestFor(clinic.ws(), target.path());

        // A file-size limit stands in for a full disk: every write past it fails.
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of the signal
        // ending the test process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // A 2048-byte limit, small enough that copying the filed pictures must run into it.
        small.rlim_cur = 2048;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const BackupReport report = backupClinic(clinic.ws().db(), request);
        ::setrlimit(RLIMIT_FSIZE, &before);
        // The limit and the handler are restored before any check, so a failing check cannot leave
        // them in place for later tests.
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!report.complete);
        QVERIFY(!report.error.isEmpty());
        QVERIFY(QFile::exists(target.file(QStringLiteral("BACKUP-INCOMPLETE"))));
        // A run that hit write failures must never leave the complete marker.
        QVERIFY(!QFile::exists(target.file(QStringLiteral("BACKUP-COMPLETE"))));

        // With room again the next run completes.
        const BackupReport again = backupClinic(clinic.ws().db(), request);
        // The second run must also remove the incomplete marker that the failed run left.
        QVERIFY2(again.complete, qPrintable(again.error));
        QVERIFY(!QFile::exists(target.file(QStringLiteral("BACKUP-INCOMPLETE"))));
    }
};

QTEST_GUILESS_MAIN(VerifyBackupTest)
#include "VerifyBackupTest.moc"
