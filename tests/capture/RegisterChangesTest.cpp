#include "workstation/RegisterChanges.h"
#include "history/PictureHistory.h"
#include "platform/picture/PictureFile.h"
#include "support/ClinicFixture.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace ortivue;
using test::Backend;
using test::ClinicFixture;
using test::OtherProgram;

namespace {

const QString kYmd = QStringLiteral("20240315");

// Another workstation: a process of its own that files `count` pictures for `chartNo`.
bool fileFromAnotherProcess(ClinicFixture& clinic, const QString& chartNo, int count, QString& why)
{
    QProcess process;
    process.start(FILING_HELPER, {clinic.registerLocation(), clinic.personLocation(), clinic.pictureFolder(), chartNo,
                                  kYmd, QString::number(count), QStringLiteral("다른"), QStringLiteral("#20a040")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        why = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

QStringList chartNos(const QSignalSpy& spy)
{
    QStringList seen;
    for (const QList<QVariant>& arguments : spy)
        seen << arguments.first().toString();
    return seen;
}

} // namespace

class RegisterChangesTest : public QObject {
    Q_OBJECT

private slots:
    // PostgreSQL names the patient whose pictures changed; a SQLite register and the picture
    // folder can only say that something changed.
    void anotherWorkstationsFilingIsNoticed_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sqlite") << Backend::Sqlite << QString();
        QTest::newRow("postgres") << Backend::Postgres << QStringLiteral("L1");
    }
    void anotherWorkstationsFilingIsNoticed()
    {
        QFETCH(Backend, backend);
        QFETCH(QString, expected);
        ORTIVUE_REQUIRE_BACKEND(backend);
        ClinicFixture clinic(backend);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        RegisterChanges& changes = clinic.workstation().registerChanges();
        if (backend == Backend::Postgres)
            QTRY_VERIFY(changes.listening());
        QSignalSpy spy(&changes, &RegisterChanges::picturesChanged);

        QString why;
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("L1"), 3, why), qPrintable(why));
        QTRY_VERIFY(chartNos(spy).contains(expected));
        // Three pictures filed in a row are gathered, not reported one by one to every window.
        QVERIFY(spy.size() < 3);
    }

    // A listening session that the server ends (a restart, an administrator) is made again,
    // and what may have been missed meanwhile is reported as a change of unknown pictures.
    void aLostListeningSessionIsMadeAgain()
    {
        ORTIVUE_REQUIRE_BACKEND(Backend::Postgres);
        ClinicFixture clinic(Backend::Postgres);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        RegisterChanges& changes = clinic.workstation().registerChanges();
        QTRY_VERIFY(changes.listening());
        QSignalSpy spy(&changes, &RegisterChanges::picturesChanged);

        OtherProgram admin(clinic.registerLocation());
        QVERIFY(admin.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                          "where datname = current_database() and pid <> pg_backend_pid()")));
        QVERIFY(spy.wait(15000));
        QCOMPARE(chartNos(spy), QStringList{QString()});

        spy.clear();
        QString why;
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("L2"), 1, why), qPrintable(why));
        QTRY_VERIFY(chartNos(spy).contains(QStringLiteral("L2")));
    }

    // Each kind of change names its patient to the other workstations, and an action that
    // changes no picture tells nobody. The print comes first: had it been announced, its notice
    // would arrive before the change's, as the server delivers them in the order of commit.
    void eachChangeOfAPictureIsAnnounced_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("overwrite") << "overwrite";
        QTest::newRow("delete of a picture") << "delete picture";
        QTest::newRow("delete of a visit") << "delete visit";
    }
    void eachChangeOfAPictureIsAnnounced()
    {
        QFETCH(QString, change);
        ORTIVUE_REQUIRE_BACKEND(Backend::Postgres);
        ClinicFixture clinic(Backend::Postgres);
        QVERIFY2(clinic.ok(), qPrintable(clinic.error()));
        QString why;
        QVERIFY2(fileFromAnotherProcess(clinic, QStringLiteral("L3"), 2, why), qPrintable(why));
        RegisterChanges& changes = clinic.workstation().registerChanges();
        QTRY_VERIFY(changes.listening());
        QSignalSpy spy(&changes, &RegisterChanges::picturesChanged);

        PictureHistory history(clinic.workstation().db(), clinic.registerLocation(), clinic.pictureFolder(),
                               HistoryIdentity{QStringLiteral("chair-3"), QStringLiteral("doctor")});
        QString problem;
        QVERIFY(history.recordAction({AuditAction::Print, QStringLiteral("P9"), {}, {}, {}, {}}, problem));
        int done = 0;
        if (change == "overwrite") {
            QImage grey(32, 24, QImage::Format_RGB888);
            grey.fill(Qt::gray);
            int error = 0;
            done = history.replaceFile(
                QDir(clinic.pictureFolder()).filePath("L3." + kYmd + "1"),
                [&grey](const QString& path) { return savePictureJpeg(Picture(grey), path, 2); },
                {AuditAction::Overwrite, QStringLiteral("L3"), {}, {}, {}, {}}, problem, error);
        } else if (change == "delete picture") {
            done = history.deleteVisitPicture(QStringLiteral("L3"), kYmd, kYmd + "2", problem);
        } else {
            done = history.deleteVisit(QStringLiteral("L3"), kYmd, problem);
        }
        QVERIFY2(done > 0, qPrintable(problem));
        QTRY_VERIFY(chartNos(spy).contains(QStringLiteral("L3")));
        QVERIFY(!chartNos(spy).contains(QStringLiteral("P9")));
    }

    // A notice about one patient concerns the windows that show that patient; one about an
    // unknown patient concerns every window.
    void whichWindowsANoticeConcerns_data()
    {
        QTest::addColumn<QString>("noticed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("concerns");
        QTest::newRow("same patient") << "C7"
                                      << "C7" << true;
        QTest::newRow("shown with blanks") << "C7"
                                           << " C7 " << true;
        QTest::newRow("other patient") << "C7"
                                       << "C70" << false;
        QTest::newRow("unknown patient") << ""
                                         << "C7" << true;
        QTest::newRow("nobody shown") << "C7"
                                      << "" << false;
    }
    void whichWindowsANoticeConcerns()
    {
        QFETCH(QString, noticed);
        QFETCH(QString, shown);
        QFETCH(bool, concerns);
        QCOMPARE(RegisterChanges::concerns(noticed, shown), concerns);
    }
};

QTEST_GUILESS_MAIN(RegisterChangesTest)
#include "RegisterChangesTest.moc"
