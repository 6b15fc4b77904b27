#include "platform/db/DbEngine.h"
#include "platform/db/DbErrorMessage.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QtTest/QTest>

using namespace ortivue;
using ortivue::test::Backend;
using ortivue::test::OtherProgram;
using ortivue::test::TestDatabase;

namespace {

const QString kInsert = QStringLiteral(
    "insert into capture (\"key\", code, ymd, picno, picnm, picmm, tn1, tn2, tn3, tt1, tt2, tt3) "
    "values (?, 'C', '20240101', 1, 'p', ?, 0, 0, 9, ' ', ' ', ' ')");

// The message names the cause in Korean and keeps the driver's own words as its detail.
void checkMessage(const DbError& error, DbFailureCause cause, const QString& sentencePart)
{
    QVERIFY(error.failed());
    QCOMPARE(dbFailureCause(error), cause);
    const QString message = dbErrorMessage(error);
    QVERIFY2(message.startsWith(QStringLiteral("데이타베이스")) || message.startsWith(QStringLiteral("다른")) ||
                 message.startsWith(QStringLiteral("디스크")),
             qPrintable(message));
    QVERIFY2(message.contains(sentencePart), qPrintable(message));
    QVERIFY2(message.contains(error.text.trimmed()), qPrintable(message));
}

} // namespace

// Database failures as a clinic meets them, each produced for real, and what the user reads.
class DbErrorMessageTest : public QObject {
    Q_OBJECT

private slots:
    void aMissingDatabaseIsNamedSo_data() { test::addBackendRows(); }
    void aMissingDatabaseIsNamedSo()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        DbEngine engine;
        DbError error;
        QVERIFY(!engine.open(db.location() + QStringLiteral("_absent"), DbAccess::ReadOnly, DbTables::Register, error));
        checkMessage(error, DbFailureCause::Missing, QStringLiteral("찾을 수 없습니다"));
    }

    // Written while another program holds the database.
    void aLockedDatabaseIsNamedSo()
    {
        TestDatabase db(Backend::Sqlite);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        DbEngine engine;
        engine.setBusyTimeoutMs(100);
        DbError error;
        QVERIFY2(engine.create(db.location(), DbTables::Register, error), qPrintable(error.text));
        OtherProgram other(db.location());
        QVERIFY(other.exec(QStringLiteral("begin exclusive")));
        auto connection = engine.open(db.location(), DbAccess::ReadWrite, DbTables::Register, error);
        QVERIFY(!connection || !connection->exec(kInsert, {QStringLiteral("k"), QStringLiteral("m")}, error));
        checkMessage(error, DbFailureCause::Locked, QStringLiteral("사용하고 있습니다"));
        QVERIFY(other.exec(QStringLiteral("rollback")));
    }

    // A write where only reading is allowed: a read-only SQLite file or PostgreSQL session.
    void aWriteThatIsNotAllowedIsNamedSo_data() { test::addBackendRows(); }
    void aWriteThatIsNotAllowedIsNamedSo()
    {
        QFETCH(Backend, backend);
        ORTIVUE_REQUIRE_BACKEND(backend);
        TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        DbEngine engine;
        DbError error;
        QVERIFY2(engine.create(db.location(), DbTables::Register, error), qPrintable(error.text));
        auto connection = engine.open(db.location(), DbAccess::ReadOnly, DbTables::Register, error);
        QVERIFY2(connection, qPrintable(error.text));
        QVERIFY(!connection->exec(kInsert, {QStringLiteral("k"), QStringLiteral("m")}, error));
        checkMessage(error, DbFailureCause::PermissionDenied, QStringLiteral("권한이 없습니다"));
    }

    // SQLite's own limit on a file's pages stands in for a full disk: the driver reports it alike.
    void aFullDiskIsNamedSo()
    {
        TestDatabase db(Backend::Sqlite);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        DbEngine engine;
        DbError error;
        QVERIFY2(engine.create(db.location(), DbTables::Register, error), qPrintable(error.text));
        auto connection = engine.open(db.location(), DbAccess::ReadWrite, DbTables::Register, error);
        QVERIFY2(connection, qPrintable(error.text));
        QSqlQuery pages;
        QVERIFY(connection->exec(pages, QStringLiteral("pragma page_count"), {}, error) && pages.next());
        const int used = pages.value(0).toInt();
        pages = QSqlQuery();
        QSqlQuery limit;
        QVERIFY(connection->exec(limit, QStringLiteral("pragma max_page_count = %1").arg(used + 2), {}, error));
        limit = QSqlQuery();
        const QString memo(4000, u'x');
        bool failed = false;
        for (int i = 0; i < 50 && !failed; ++i)
            failed = !connection->exec(kInsert, {QStringLiteral("k%1").arg(i), memo}, error);
        QVERIFY(failed);
        checkMessage(error, DbFailureCause::DiskFull, QStringLiteral("디스크가 가득"));
    }

    // No server listens where the location points.
    void anUnreachableServerIsNamedSo()
    {
        DbEngine engine;
        DbError error;
        QVERIFY(!engine.open(QStringLiteral("postgresql://nobody@127.0.0.1:1/register"), DbAccess::ReadOnly,
                             DbTables::Register, error));
        if (error.number == DbErrorNumber::DriverMissing)
            QSKIP("the PostgreSQL driver of Qt is not installed");
        checkMessage(error, DbFailureCause::NoConnection, QStringLiteral("연결할 수 없습니다"));
    }

    // Anything else still reads as a Korean sentence, with the driver's words after it.
    void anotherFailureKeepsTheDriversWordsAsDetail()
    {
        TestDatabase db(Backend::Sqlite);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        DbEngine engine;
        DbError error;
        QVERIFY2(engine.create(db.location(), DbTables::Register, error), qPrintable(error.text));
        auto connection = engine.open(db.location(), DbAccess::ReadOnly, DbTables::Register, error);
        QVERIFY(connection);
        QVERIFY(!connection->exec(QStringLiteral("select nothing from nowhere"), {}, error));
        checkMessage(error, DbFailureCause::Other, QStringLiteral("하지 못하였습니다"));
        QCOMPARE(dbErrorMessage(DbError{}), QStringLiteral("데이타베이스 작업을 하지 못하였습니다."));
    }
};

QTEST_GUILESS_MAIN(DbErrorMessageTest)
#include "DbErrorMessageTest.moc"
