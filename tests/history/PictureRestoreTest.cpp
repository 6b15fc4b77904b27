/*
 * Qt Test cases that file a picture twice through TwoVersionClinic and then check every way of
 * bringing picture bytes back: restoring a kept version, listing versions that two pictures share
 * or that an unrecorded write left behind, refusing versions that cannot be restored, returning
 * recycled pictures with their register rows, emptying old recycled files after a question, and
 * putting back unrecorded recycled files at start. Each case builds a PictureHistory from the
 * clinic and drives PictureRestore, RecycleArea or PictureHistory with it. It then checks both the
 * picture folder and the register tables through the clinic's register connection. Cases whose
 * data slot calls test::addBackendRows run once per backend row.
 */
#include "history/PictureRestore.h"
#include "TwoVersionClinic.h"
#include "history/HistoryQueries.h"
#include "history/PictureVersions.h"
#include "history/RecycleArea.h"
#include "platform/files/ProcessOwnedName.h"
#include "platform/picture/PictureFile.h"

#include <QProcess>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::bytesOf;
using test::TwoVersionClinic;

namespace {

// Collects each audit item's action in list order, so a whole sequence of changes can be checked
// with one comparison.
QStringList actionsOf(const QList<AuditItem>& items)
{
    QStringList actions;
    for (const AuditItem& item : items)
        actions << item.action;
    return actions;
}

// The recycle folder that PictureVersions derives from the clinic's picture folder; the start test
// plants recycled files here by hand.
QString recycleArea(TwoVersionClinic& clinic)
{
    return PictureVersions::recycleFolder(clinic.clinic.pictureFolder());
}

// True only when the file opens and every byte is written; opening WriteOnly replaces any earlier
// content, which the damage and name-taken cases rely on.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows its partner fetches.
class PictureRestoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restoringAVersionWritesItsBytesAsANewVersion_data() { test::addBackendRows(); }
    void restoringAVersionWritesItsBytesAsANewVersion()
    {
        TWO_VERSIONS(filed);
        PictureHistory history = filed.history();
        QList<PictureVersionItem> versions;
        QString problem;
        QVERIFY2(HistoryQueries::versionsOf(history, filed.path(), versions, problem), qPrintable(problem));
        // Newest first: index 0 holds the present bytes (second), and index 1 holds the first
        // bytes, kept when the picture was re-filed under the same host and OS user identity.
        QCOMPARE(versions.size(), 2);
        QVERIFY(versions[0].present);
        QCOMPARE(versions[0].sha256, sha256Of(filed.second));
        QCOMPARE(versions[1].sha256, sha256Of(filed.first));
        QCOMPARE(versions[1].action, QStringLiteral("re-file"));
        QCOMPARE(versions[1].host, history.identity().host);
        QCOMPARE(versions[1].osUser, history.identity().osUser);
        QVERIFY(!versions[1].keptUtc.isEmpty());

        PictureRestore restore(history);
        // Asks for the earlier bytes by their hash; the chart number is the one auditOf later uses
        // to find the restore row.
        QVERIFY(restore.restoreVersion(filed.path(), versions[1].sha256, TwoVersionClinic::kChartNo, problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The file holds the first bytes again, the audit row moves from second's hash to first's,
        // and picture_content maps the name to first's hash.
        QCOMPARE(bytesOf(filed.path()), filed.first);
        test::OtherProgram& reg = filed.clinic.registerTable();
        QCOMPARE(filed.auditCount(QStringLiteral("restore")), 1);
        QCOMPARE(reg.value("select hash_before from picture_audit where action = 'restore'").toString(),
                 sha256Of(filed.second));
        QCOMPARE(reg.value("select hash_after from picture_audit where action = 'restore'").toString(),
                 sha256Of(filed.first));
        QCOMPARE(reg.value("select sha256 from picture_content where file = ?", {filed.name()}).toString(),
                 sha256Of(filed.first));
        // The replaced bytes are a version now, and the list shows the restored picture on top.
        QCOMPARE(bytesOf(PictureVersions::versionPath(filed.clinic.pictureFolder(), sha256Of(filed.second))),
                 filed.second);
        // Still two versions, not three: the first bytes are now the present ones, marked
        // "restore", and the replaced second bytes sit below them.
        QVERIFY(HistoryQueries::versionsOf(history, filed.path(), versions, problem));
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions[0].sha256, sha256Of(filed.first));
        QCOMPARE(versions[0].action, QStringLiteral("restore"));
        QCOMPARE(versions[1].sha256, sha256Of(filed.second));

        QList<AuditItem> audit;
        QVERIFY(HistoryQueries::auditOf(history, TwoVersionClinic::kChartNo, audit, problem));
        QCOMPARE(actionsOf(audit), (QStringList{"file", "re-file", "restore"}));
    }

    // The same bytes filed under two names are kept once; each picture still lists them.
    void picturesThatHadTheSameBytesEachListTheirVersion_data() { test::addBackendRows(); }
    void picturesThatHadTheSameBytesEachListTheirVersion()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        TwoVersionClinic filed(backend);
        QVERIFY2(filed.clinic.ok(), qPrintable(filed.clinic.error()));
        // Both slots get the same colour so the two filed pictures have identical bytes, which the
        // comparison of the two paths confirms.
        filed.captureSlots.fill(1, Qt::red);
        filed.captureSlots.fill(2, Qt::red);
        QVERIFY(filed.file());
        const QString folder = filed.clinic.pictureFolder();
        const QStringList paths{QDir(folder).filePath("777.202403151"), QDir(folder).filePath("777.202403152")};
        const QByteArray same = bytesOf(paths[0]);
        QCOMPARE(bytesOf(paths[1]), same);
        PictureHistory history = filed.history();
        // Overwrites each picture with a fresh 8x8 JPEG; the callback receives the target path to
        // write to, and the empty AuditEntry leads to the "overwrite" action checked below.
        for (const QString& path : paths) {
            QString problem;
            int error = 0;
            QVERIFY(history.replaceFile(
                path,
                [](const QString& target) {
                    return savePictureJpeg(Picture(QImage(8, 8, QImage::Format_RGB888)), target, 2);
                },
                AuditEntry{}, problem, error));
        }
        for (const QString& path : paths) {
            QList<PictureVersionItem> versions;
            QString problem;
            QVERIFY(HistoryQueries::versionsOf(history, path, versions, problem));
            // Each picture lists two versions, and the older one carries the shared hash and size
            // even though the bytes are kept once.
            QCOMPARE(versions.size(), 2);
            QCOMPARE(versions[1].sha256, sha256Of(same));
            QCOMPARE(versions[1].size, qint64(same.size()));
            QCOMPARE(versions[1].action, QStringLiteral("overwrite"));
        }
    }

    // A change killed after its write and before its record: the bytes the register knew are
    // listed at once, and recorded with the next change, so they stay listed and restorable.
    void aChangeCutOffBeforeItsRecordKeepsTheEarlierBytesListed_data() { test::addBackendRows(); }
    void aChangeCutOffBeforeItsRecordKeepsTheEarlierBytesListed()
    {
        TWO_VERSIONS(filed);
        PictureHistory history = filed.history();
        FileContent kept;
        QString problem;
        // Keeps the current bytes as a version, then writes altered bytes straight to the file
        // without going through the history, as a change cut off after its write would leave it.
        QVERIFY(PictureVersions::keep(filed.path(), kept, problem));
        const QByteArray unrecorded = test::bytesOf(filed.path()).replace(40, 4, "Kill");
        QVERIFY(writeFile(filed.path(), unrecorded));

        const auto listed = [&] {
            QList<PictureVersionItem> versions;
            QString why;
            QStringList hashes;
            if (HistoryQueries::versionsOf(history, filed.path(), versions, why))
                for (const PictureVersionItem& version : versions)
                    hashes << version.sha256;
            return hashes;
        };
        // The listing already shows three hashes, newest first: the unrecorded bytes, then second,
        // then first.
        QCOMPARE(listed(), (QStringList{sha256Of(unrecorded), sha256Of(filed.second), sha256Of(filed.first)}));

        int error = 0;
        // The next change notices that the file differs from what the register knew and records a
        // "mismatch" row from second's hash to the unrecorded hash.
        QVERIFY(history.replaceFile(
            filed.path(),
            [](const QString& target) { return savePictureJpeg(Picture(QImage(8, 8, QImage::Format_RGB888)), target, 2); },
            AuditEntry{}, problem, error));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        test::OtherProgram& reg = filed.clinic.registerTable();
        QCOMPARE(reg.value("select hash_before || ' ' || hash_after from picture_audit where action = 'mismatch'")
                     .toString(),
                 sha256Of(filed.second) + u' ' + sha256Of(unrecorded));
        const QStringList after = listed();
        // Four versions now: the new JPEG, the unrecorded bytes, second and first.
        QCOMPARE(after.size(), 4);
        QVERIFY(after.contains(sha256Of(filed.second)));
        PictureRestore restore(history);
        // The bytes the register knew before the cut-off change can still be restored.
        QVERIFY2(restore.restoreVersion(filed.path(), sha256Of(filed.second), TwoVersionClinic::kChartNo, problem),
                 qPrintable(problem));
        QCOMPARE(test::bytesOf(filed.path()), filed.second);
    }

    // Each row names which hash to ask for and a fragment the problem text must contain; all rows
    // run on Sqlite only.
    void aVersionThatCannotBeRestoredLeavesThePicture_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("told");
        QTest::newRow("damaged version") << Backend::Sqlite << "damaged"
                                         << "손상";
        QTest::newRow("the present bytes") << Backend::Sqlite << "present"
                                           << "이미";
        QTest::newRow("never kept") << Backend::Sqlite << "missing"
                                    << "복원하지 않았습니다";
    }
    void aVersionThatCannotBeRestoredLeavesThePicture()
    {
        QFETCH(QString, which);
        QFETCH(QString, told);
        TWO_VERSIONS(filed);
        QString sha256 = sha256Of(filed.first);
        // "damaged" gives the kept first version owner read and write permissions, then cuts it to
        // half its bytes; "present" asks for the bytes already in the file; any other row asks for
        // a hash that was never filed.
        if (which == QStringLiteral("damaged")) {
            const QString version = PictureVersions::versionPath(filed.clinic.pictureFolder(), sha256);
            QVERIFY(QFile::setPermissions(version, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QVERIFY(writeFile(version, filed.first.left(filed.first.size() / 2)));
        } else if (which == QStringLiteral("present")) {
            sha256 = sha256Of(filed.second);
        } else {
            sha256 = sha256Of("never filed");
        }
        PictureHistory history = filed.history();
        QString problem;
        // Restoring must fail with the expected text, leave the second bytes in place and write no
        // restore audit row.
        QVERIFY(!PictureRestore(history).restoreVersion(filed.path(), sha256, TwoVersionClinic::kChartNo, problem));
        QVERIFY2(problem.contains(told), qPrintable(problem));
        QCOMPARE(bytesOf(filed.path()), filed.second);
        QCOMPARE(filed.auditCount(QStringLiteral("restore")), 0);
    }

    // Each backend gets two rows: deleting through the visit register or recycling the file
    // directly.
    void aDeletedPictureComesBackWithItsRows_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("throughRegister");
        for (const Backend backend : test::allBackends()) {
            QTest::newRow(test::rowTag(backend, "visit picker delete")) << backend << true;
            QTest::newRow(test::rowTag(backend, "board file delete")) << backend << false;
        }
    }
    void aDeletedPictureComesBackWithItsRows()
    {
        QFETCH(bool, throughRegister);
        TWO_VERSIONS(filed);
        PictureHistory history = filed.history();
        test::OtherProgram& reg = filed.clinic.registerTable();
        // The capture row's picmm value is kept so the restored row can be compared with it.
        const QVariant rowBefore = reg.value("select picmm from capture where tn1 = 0");
        QString problem;
        // deleteVisitPicture returns how many pictures it deleted, here exactly 1.
        if (throughRegister)
            QCOMPARE(history.deleteVisitPicture(TwoVersionClinic::kChartNo, TwoVersionClinic::kYmd,
                                                TwoVersionClinic::kYmd + u'1', problem),
                     1);
        else
            QVERIFY2(history.recycleFile(filed.path(), problem), qPrintable(problem));
        QVERIFY(!QFile::exists(filed.path()));

        QList<RecycledItem> recycled;
        QVERIFY2(HistoryQueries::recycledOf(history, TwoVersionClinic::kChartNo, recycled, problem),
                 qPrintable(problem));
        // The deleted picture shows as one recycled item for the chart, under its original name.
        QCOMPARE(recycled.size(), 1);
        QCOMPARE(recycled[0].file, filed.name());

        // Restoring by recycled file path brings back the second bytes, the capture row with the
        // same picmm, the content hash and one restore row, and it clears picture_recycled.
        QVERIFY2(PictureRestore(history).restoreRecycled(recycled[0].recycledFile, problem), qPrintable(problem));
        QCOMPARE(bytesOf(filed.path()), filed.second);
        QCOMPARE(reg.value("select count(*) from capture where tn1 = 0").toInt(), 1);
        QCOMPARE(reg.value("select picmm from capture where tn1 = 0"), rowBefore);
        QCOMPARE(reg.value("select count(*) from picture_recycled").toInt(), 0);
        QCOMPARE(reg.value("select sha256 from picture_content where file = ?", {filed.name()}).toString(),
                 sha256Of(filed.second));
        QCOMPARE(filed.auditCount(QStringLiteral("restore")), 1);
        QCOMPARE(reg.value("select hash_after from picture_audit where action = 'restore'").toString(),
                 sha256Of(filed.second));
        QVERIFY(HistoryQueries::recycledOf(history, TwoVersionClinic::kChartNo, recycled, problem));
        QVERIFY(recycled.isEmpty());
    }

    void aDeletedPictureWhoseNameIsTakenStaysRecycled_data() { test::addBackendRows(); }
    void aDeletedPictureWhoseNameIsTakenStaysRecycled()
    {
        TWO_VERSIONS(filed);
        PictureHistory history = filed.history();
        QString problem;
        QCOMPARE(history.deleteVisitPicture(TwoVersionClinic::kChartNo, TwoVersionClinic::kYmd,
                                            TwoVersionClinic::kYmd + u'1', problem),
                 1);
        // Another file takes the picture's name before the restore is tried.
        QVERIFY(writeFile(filed.path(), "another picture"));
        QList<RecycledItem> recycled;
        QVERIFY(HistoryQueries::recycledOf(history, TwoVersionClinic::kChartNo, recycled, problem));
        QCOMPARE(recycled.size(), 1);

        // The restore is refused: both files keep their bytes, the recycled row stays, no capture
        // row returns, and no restore is recorded.
        QVERIFY(!PictureRestore(history).restoreRecycled(recycled[0].recycledFile, problem));
        QVERIFY2(problem.contains(QStringLiteral("같은 이름의 그림 파일")), qPrintable(problem));
        QCOMPARE(bytesOf(filed.path()), QByteArray("another picture"));
        QCOMPARE(bytesOf(recycled[0].recycledFile), filed.second);
        test::OtherProgram& reg = filed.clinic.registerTable();
        QCOMPARE(reg.value("select count(*) from picture_recycled").toInt(), 1);
        QCOMPARE(reg.value("select count(*) from capture where tn1 = 0").toInt(), 0);
        QCOMPARE(filed.auditCount(QStringLiteral("restore")), 0);
    }

    void emptyingTakesOnlyOldRecycledFilesAndIsRecorded_data() { test::addBackendRows(); }
    void emptyingTakesOnlyOldRecycledFilesAndIsRecorded()
    {
        TWO_VERSIONS(filed);
        PictureHistory history = filed.history();
        QString problem;
        QCOMPARE(history.deleteVisitPicture(TwoVersionClinic::kChartNo, TwoVersionClinic::kYmd,
                                            TwoVersionClinic::kYmd + u'1', problem),
                 1);
        // A second picture is recycled directly; its picture_recycled row has a null picnm, unlike
        // the row from the visit deletion, and the two queries below tell them apart that way.
        const QString fresh = QDir(filed.clinic.pictureFolder()).filePath(QStringLiteral("777.fresh.jpg"));
        QVERIFY(writeFile(fresh, filed.first));
        QVERIFY(history.recycleFile(fresh, problem));
        test::OtherProgram& reg = filed.clinic.registerTable();
        const QString old = reg.value("select recycled_file from picture_recycled where picnm is not null").toString();
        const QString young = reg.value("select recycled_file from picture_recycled where picnm is null").toString();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Only the visit deletion is aged to 40 days, so a 30-day limit selects just that one
        // file.
        QVERIFY(reg.exec("update picture_recycled set deleted_utc = ? where recycled_file = ?",
                         {utcText(now.addDays(-40)), old}));
        // The audit line count is taken here to show that declining the question writes nothing.
        const int auditLines = reg.value("select count(*) from picture_audit").toInt();
        ScriptedAsker& asker = filed.clinic.asker();

        asker.clear();
        // Answering No returns 0 after a single question that counts one picture past the limit
        // and defaults to No; the old file stays.
        asker.queueAnswer(AskAnswer::No);
        QCOMPARE(RecycleArea::emptyOlderThan(history, asker, 30, now), 0);
        QCOMPARE(asker.questions().size(), 1);
        QVERIFY(asker.questions()[0].text.contains(QStringLiteral("30일이 지난 그림 1개")));
        QCOMPARE(asker.questions()[0].defaultAnswer, std::optional<AskAnswer>(AskAnswer::No));
        QVERIFY(QFile::exists(old));
        QCOMPARE(reg.value("select count(*) from picture_audit").toInt(), auditLines);

        // Answering Yes removes only the old file, leaves the young file with its row, and adds
        // exactly one "empty-recycle" audit line.
        asker.queueAnswer(AskAnswer::Yes);
        QCOMPARE(RecycleArea::emptyOlderThan(history, asker, 30, now), 1);
        QVERIFY(!QFile::exists(old));
        QCOMPARE(bytesOf(young), filed.first);
        QCOMPARE(reg.column("select recycled_file from picture_recycled"), QVariantList{young});
        QCOMPARE(reg.value("select count(*) from picture_audit").toInt(), auditLines + 1);
        QCOMPARE(filed.auditCount(QStringLiteral("empty-recycle")), 1);
        // The versions stay: the emptied picture's bytes are still kept.
        QCOMPARE(bytesOf(PictureVersions::versionPath(filed.clinic.pictureFolder(), sha256Of(filed.second))),
                 filed.second);
        // Both picture_version rows remain after emptying.
        QCOMPARE(reg.value("select count(*) from picture_version").toInt(), 2);
    }

    // Rows give the owner tag in the recycled name, whether a register row names the file, whether
    // the name is taken again, and whether the file is expected back.
    void aStartGivesBackOnlyRecycledFilesNoDeleteRecorded_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("rowNamesIt");
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<bool>("givenBack");

        // Starts the `true` command and waits for it to finish, so `gone` pairs this process's tag
        // prefix with the id of a process that has ended.
        QProcess ended;
        ended.start(QStringLiteral("true"));
        ended.waitForStarted();
        const QString gone = processOwnerTag().section(u'.', 0, 0) + u'.' + QString::number(ended.processId());
        ended.waitForFinished();
        QTest::newRow("ended process, no row") << gone << false << false << true;
        QTest::newRow("ended process, recorded delete") << gone << true << false << false;
        QTest::newRow("ended process, name taken again") << gone << false << true << false;
        QTest::newRow("running process") << processOwnerTag() << false << false << false;
        // An empty owner leaves the owner part out of the recycled name.
        QTest::newRow("earlier name form") << QString() << false << false << false;
    }
    void aStartGivesBackOnlyRecycledFilesNoDeleteRecorded()
    {
        QFETCH(QString, owner);
        QFETCH(bool, rowNamesIt);
        QFETCH(bool, nameTaken);
        QFETCH(bool, givenBack);
        ORTIVUE_REQUIRE_BACKEND(Backend::Sqlite);
        TwoVersionClinic filed(Backend::Sqlite);
        QVERIFY2(filed.clinic.ok(), qPrintable(filed.clinic.error()));
        const QDateTime now = QDateTime::currentDateTime();
        // The stamp is one minute before now, in UTC, in the format used by recycled names.
        const QString stamp = now.toUTC().addSecs(-60).toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
        const QString name = QStringLiteral("777.202403159");
        // Builds the recycled name as folder/stamp[.owner]-name.
        const QString recycled =
            recycleArea(filed) + u'/' + stamp + (owner.isEmpty() ? QString() : u'.' + owner) + u'-' + name;
        QVERIFY(QDir().mkpath(recycleArea(filed)));
        QVERIFY(writeFile(recycled, "deleted picture"));
        const QString path = QDir(filed.clinic.pictureFolder()).filePath(name);
        if (nameTaken)
            QVERIFY(writeFile(path, "newer picture"));
        if (rowNamesIt)
            QVERIFY(filed.clinic.registerTable().exec(
                "insert into picture_recycled (recycled_file, file, deleted_utc) values (?, ?, ?)",
                {recycled, name, utcNow()}));

        PictureHistory history = filed.history();
        // Only a file whose owning process has ended, with no recorded deletion and a free name,
        // is moved back, so the call returns 1 for that row and 0 for every other.
        QCOMPARE(RecycleArea::putBackUnrecorded(history, now), givenBack ? 1 : 0);
        QCOMPARE(QFile::exists(recycled), !givenBack);
        if (givenBack)
            QCOMPARE(bytesOf(path), QByteArray("deleted picture"));
        else
            QCOMPARE(QFile::exists(path), nameTaken);
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(PictureRestoreTest)
#include "PictureRestoreTest.moc"
