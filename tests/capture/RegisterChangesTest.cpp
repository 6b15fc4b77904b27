#include "workstation/RegisterChanges.h"
#include "support/ClinicFixture.h"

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

    // A notice about one patient concerns the windows that show that patient; one about an
    // unknown patient concerns every window.
    void whichWindowsANoticeConcerns_data()
    {
        QTest::addColumn<QString>("noticed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("concerns");
        QTest::newRow("same patient") << "C7" << "C7" << true;
        QTest::newRow("shown with blanks") << "C7" << " C7 " << true;
        QTest::newRow("other patient") << "C7" << "C70" << false;
        QTest::newRow("unknown patient") << "" << "C7" << true;
        QTest::newRow("nobody shown") << "C7" << "" << false;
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
