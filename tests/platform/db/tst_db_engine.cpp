#include "platform/db/DbEngine.h"
#include "platform/db/DbLocation.h"
#include "platform/db/DbSchema.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest/QTest>

#include <csignal>

using namespace ortivue;
using ortivue::test::Backend;
using ortivue::test::OtherProgram;
using ortivue::test::TestDatabase;

class TestDbEngine : public QObject {
    Q_OBJECT

private slots:
    void resolvedLocation_data();
    void resolvedLocation();
    void postgresLocationParts_data();
    void postgresLocationParts();
    void refusedLocation_data();
    void refusedLocation();
    void likePrefix_data();
    void likePrefix();

    void postgresRoleWithRowRightsOnlyReadsAndWritesRows();
    void silentServerFailsWithinSeconds();
    void likePrefixMatchesLiterally_data();
    void likePrefixMatchesLiterally();
    void readOnlyAccessRefusesWrites_data() { test::addBackendRows(); }
    void readOnlyAccessRefusesWrites();
    void unfinishedTransactionIsRolledBack_data() { test::addBackendRows(); }
    void unfinishedTransactionIsRolledBack();
    void committedDataIsSharedWithOtherPrograms_data() { test::addBackendRows(); }
    void committedDataIsSharedWithOtherPrograms();
    void lockedDatabaseWaitsThenFails_data() { test::addBackendRows(); }
    void lockedDatabaseWaitsThenFails();
};

void TestDbEngine::resolvedLocation_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("no extension") << "/clinic/data/chart" << "/clinic/data/chart.db";
    QTest::newRow(".mdb") << "/clinic/data/chart.mdb" << "/clinic/data/chart.db";
    QTest::newRow(".MDB upper case") << "/clinic/data/CHART.MDB" << "/clinic/data/CHART.db";
    QTest::newRow("year added before .mdb") << "/clinic/data/list2004.mdb" << "/clinic/data/list2004.db";
    QTest::newRow("other extension kept") << "/clinic/data/chart.sqlite" << "/clinic/data/chart.sqlite";
    QTest::newRow(".db kept") << "/clinic/data/chart.db" << "/clinic/data/chart.db";
    QTest::newRow("point in a folder name") << "/clinic/v1.2/chart" << "/clinic/v1.2/chart.db";
    QTest::newRow("blanks around") << "  /clinic/chart  " << "/clinic/chart.db";
    QTest::newRow("relative") << "setup.mdb" << "setup.db";
    QTest::newRow("postgres") << "postgresql://clinic@db.local:5433/chart"
                              << "postgresql://clinic@db.local:5433/chart";
    QTest::newRow("postgres .mdb dropped") << "postgresql://clinic@db.local:5433/list2004.mdb"
                                           << "postgresql://clinic@db.local:5433/list2004";
    QTest::newRow("postgres default port") << "postgresql://clinic@db.local/chart"
                                           << "postgresql://clinic@db.local:5432/chart";
    QTest::newRow("postgres scheme case") << "PostgreSQL://clinic@db.local:5432/chart"
                                          << "postgresql://clinic@db.local:5432/chart";
    QTest::newRow("postgres socket folder") << "postgresql://postgres@%2Fvar%2Frun%2Fpostgresql:5432/chart"
                                            << "postgresql://postgres@%2Fvar%2Frun%2Fpostgresql:5432/chart";
}

void TestDbEngine::resolvedLocation()
{
    QFETCH(QString, location);
    QFETCH(QString, resolved);
    QCOMPARE(DbEngine::resolvedLocation(location), resolved);
}

void TestDbEngine::postgresLocationParts_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("name");
    QTest::newRow("tcp") << "postgresql://clinic@10.0.0.5:5433/chart" << "clinic" << "10.0.0.5" << 5433 << "chart";
    QTest::newRow("socket folder") << "postgresql://postgres@%2Ftmp%2Fpg%20sock:5432/list2004.mdb" << "postgres"
                                   << "/tmp/pg sock" << 5432 << "list2004";
    QTest::newRow("no user") << "postgresql://db.local/chart" << "" << "db.local" << 5432 << "chart";
    QTest::newRow("ipv6") << "postgresql://clinic@[::1]:6000/chart" << "clinic" << "::1" << 6000 << "chart";
}

void TestDbEngine::postgresLocationParts()
{
    QFETCH(QString, location);
    DbError error;
    const DbLocation parsed = DbLocation::parse(location, error);
    QVERIFY2(!error.failed(), qPrintable(error.text));
    QVERIFY(parsed.isPostgres());
    QTEST(parsed.user, "user");
    QTEST(parsed.host, "host");
    QTEST(parsed.port, "port");
    QTEST(parsed.databaseName, "name");
}

void TestDbEngine::refusedLocation_data()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("empty") << "   ";
    QTest::newRow("password") << "postgresql://clinic:secret@db.local:5432/chart";
    QTest::newRow("empty password") << "postgresql://clinic:@db.local:5432/chart";
    QTest::newRow("no database name") << "postgresql://clinic@db.local:5432/";
    QTest::newRow("name only .mdb") << "postgresql://clinic@db.local:5432/.mdb";
    QTest::newRow("port not a number") << "postgresql://clinic@db.local:54x2/chart";
    QTest::newRow("options") << "postgresql://clinic@db.local:5432/chart?password=secret";
}

void TestDbEngine::refusedLocation()
{
    QFETCH(QString, location);
    DbEngine engine;
    DbError error;
    QVERIFY(!engine.open(location, DbAccess::ReadOnly, DbTables::None, error));
    QCOMPARE(error.number, DbErrorNumber::BadLocation);
    QVERIFY(!error.text.isEmpty());
    QVERIFY(!error.text.contains(QLatin1String("secret")));
}

void TestDbEngine::likePrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("plain") << "kim" << "kim%";
    QTest::newRow("empty") << "" << "%";
    QTest::newRow("percent") << "50%" << "50\\%%";
    QTest::newRow("underscore") << "a_b" << "a\\_b%";
    QTest::newRow("backslash") << "c:\\x" << "c:\\\\x%";
    QTest::newRow("apostrophe untouched") << "o'neil" << "o'neil%";
    QTest::newRow("hangul") << "김철수" << "김철수%";
}

void TestDbEngine::likePrefix()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QCOMPARE(DbEngine::likePrefix(text), pattern);
}

void TestDbEngine::postgresRoleWithRowRightsOnlyReadsAndWritesRows()
{
    ORTIVUE_REQUIRE_BACKEND(Backend::Postgres);
    TestDatabase db(Backend::Postgres);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const QString role = QStringLiteral("rows_only_%1").arg(QCoreApplication::applicationPid());
    {
        OtherProgram owner(db.location());
        QVERIFY2(owner.exec(DbSchema::upgradeScript(DbTables::Patients, 1).first()), qPrintable(owner.lastError()));
        owner.exec(QStringLiteral("drop role if exists %1").arg(role));
        QVERIFY2(owner.exec(QStringLiteral("create role %1 login").arg(role)), qPrintable(owner.lastError()));
        QVERIFY(owner.exec(QStringLiteral("revoke create on schema public from public")));
        QVERIFY(owner.exec(QStringLiteral("grant select, insert, update on person to %1").arg(role)));
    }
    QString location = db.location();
    location.replace(QRegularExpression(QStringLiteral("^postgresql://[^@]*@")), QStringLiteral("postgresql://%1@").arg(role));

    bool wrote = false;
    {
        DbEngine engine;
        DbError error;
        auto connection = engine.open(location, DbAccess::ReadWrite, DbTables::Patients, error);
        QVERIFY2(connection, qPrintable(error.text));
        wrote = connection->exec(QStringLiteral("insert into person (code, nm) values (?, ?)"),
                                 {QStringLiteral("9"), QStringLiteral("lee")}, error);
        QVERIFY2(wrote, qPrintable(error.text));
    }
    OtherProgram owner(db.location());
    QCOMPARE(owner.value(QStringLiteral("select nm from person where code = '9'")).toString(), QStringLiteral("lee"));
    owner.exec(QStringLiteral("drop owned by %1").arg(role));
    QVERIFY(owner.exec(QStringLiteral("drop role %1").arg(role)));
}

void TestDbEngine::likePrefixMatchesLiterally_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("matches");
    for (const Backend backend : test::allBackends()) {
        QTest::newRow(test::rowTag(backend, "percent")) << backend << "50%" << QStringList{"50%off"};
        QTest::newRow(test::rowTag(backend, "underscore")) << backend << "a_" << QStringList{"a_b"};
        QTest::newRow(test::rowTag(backend, "apostrophe")) << backend << "o'n" << QStringList{"o'neil"};
        QTest::newRow(test::rowTag(backend, "backslash")) << backend << "c:\\" << QStringList{"c:\\x"};
        QTest::newRow(test::rowTag(backend, "hangul")) << backend << "김" << QStringList{"김철수"};
        QTest::newRow(test::rowTag(backend, "empty")) << backend << ""
                                                      << QStringList{"50%off", "50xoff", "a_b", "axb", "c:\\x",
                                                                     "o'neil", "김철수"};
    }
}

void TestDbEngine::likePrefixMatchesLiterally()
{
    ORTIVUE_FRESH_DATABASE(db);
    QFETCH(QString, prefix);
    QFETCH(QStringList, matches);
    DbEngine engine;
    DbError error;
    QVERIFY2(engine.create(db.location(), DbTables::Register, error), qPrintable(error.text));
    auto connection = engine.open(db.location(), DbAccess::ReadWrite, DbTables::Register, error);
    QVERIFY2(connection, qPrintable(error.text));
    const QStringList codes{"50%off", "50xoff", "a_b", "axb", "c:\\x", "o'neil", "김철수"};
    for (const QString& code : codes) {
        QVERIFY2(connection->exec(QStringLiteral("insert into capture (\"key\", code) values (?, ?)"), {code, code},
                                  error),
                 qPrintable(error.text));
    }
    QSqlQuery query;
    QVERIFY2(connection->exec(query,
                              QStringLiteral("select code from capture where code like ? escape '\\' order by code"),
                              {DbEngine::likePrefix(prefix)}, error),
             qPrintable(error.text));
    QStringList found;
    while (query.next())
        found << query.value(0).toString();
    found.sort();
    matches.sort();
    QCOMPARE(found, matches);
}

void TestDbEngine::readOnlyAccessRefusesWrites()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    DbError error;
    QVERIFY2(engine.create(db.location(), DbTables::Setup, error), qPrintable(error.text));
    auto reader = engine.open(db.location(), DbAccess::ReadOnly, DbTables::Setup, error);
    QVERIFY2(reader, qPrintable(error.text));
    QVERIFY(!reader->exec(QStringLiteral("insert into setup (code, nm) values (?, ?)"), {6, QStringLiteral("x")}, error));
    QVERIFY(error.failed());
    QVERIFY(!error.text.isEmpty());
    reader.reset();
    OtherProgram other(db.location());
    QCOMPARE(other.value(QStringLiteral("select count(*) from setup")).toInt(), 0);
}

void TestDbEngine::unfinishedTransactionIsRolledBack()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    DbError error;
    QVERIFY2(engine.create(db.location(), DbTables::Setup, error), qPrintable(error.text));
    for (const bool explicitRollback : {true, false}) {
        auto connection = engine.open(db.location(), DbAccess::ReadWrite, DbTables::Setup, error);
        QVERIFY2(connection, qPrintable(error.text));
        QVERIFY2(connection->begin(error), qPrintable(error.text));
        QVERIFY2(connection->exec(QStringLiteral("insert into setup (code, nm) values (?, ?)"),
                                  {6, QStringLiteral("Clinic")}, error),
                 qPrintable(error.text));
        if (explicitRollback)
            connection->rollback();
        connection.reset();
    }
    OtherProgram other(db.location());
    QCOMPARE(other.value(QStringLiteral("select count(*) from setup")).toInt(), 0);
}

void TestDbEngine::committedDataIsSharedWithOtherPrograms()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    DbError error;
    QVERIFY2(engine.create(db.location(), DbTables::Setup, error), qPrintable(error.text));
    OtherProgram other(db.location());
    for (int round = 1; round <= 3; ++round) {
        {
            auto connection = engine.open(db.location(), DbAccess::ReadWrite, DbTables::Setup, error);
            QVERIFY2(connection, qPrintable(error.text));
            QVERIFY(connection->begin(error));
            QVERIFY(connection->exec(QStringLiteral("insert into setup (code, nm) values (?, 'ours')"), {round}, error));
            QVERIFY2(connection->commit(error), qPrintable(error.text));
        }
        QCOMPARE(other.value(QStringLiteral("select nm from setup where code = ?"), {round}).toString(),
                 QStringLiteral("ours"));
        QVERIFY(other.exec(QStringLiteral("insert into setup (code, nm) values (?, 'theirs')"), {100 + round}));
        // A reused connection sees what the other program committed after it was opened first.
        auto reader = engine.open(db.location(), DbAccess::ReadOnly, DbTables::Setup, error);
        QVERIFY2(reader, qPrintable(error.text));
        QSqlQuery query;
        QVERIFY(reader->exec(query, QStringLiteral("select nm from setup where code = ?"), {100 + round}, error));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("theirs"));
    }
}

void TestDbEngine::lockedDatabaseWaitsThenFails()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    DbError error;
    QVERIFY2(engine.create(db.location(), DbTables::Setup, error), qPrintable(error.text));
    const int timeoutMs = 300;
    engine.setBusyTimeoutMs(timeoutMs);

    OtherProgram locker(db.location());
    QVERIFY(locker.exec(QStringLiteral("begin")));
    if (backend == Backend::Sqlite)
        QVERIFY(locker.exec(QStringLiteral("insert into setup (code, nm) values (1, 'locked')")));
    else
        QVERIFY(locker.exec(QStringLiteral("lock table setup in access exclusive mode")));

    QElapsedTimer waited;
    waited.start();
    bool wrote = false;
    if (auto connection = engine.open(db.location(), DbAccess::ReadWrite, DbTables::Setup, error)) {
        wrote = connection->begin(error)
                && connection->exec(QStringLiteral("insert into setup (code, nm) values (2, 'ours')"), {}, error)
                && connection->commit(error);
    }
    QVERIFY(!wrote);
    QVERIFY(error.failed());
    QVERIFY(!error.text.isEmpty());
    // It waited for the other program before giving up.
    QVERIFY2(waited.elapsed() >= timeoutMs - 20, qPrintable(QString::number(waited.elapsed())));

    QVERIFY(locker.exec(QStringLiteral("rollback")));
    auto connection = engine.open(db.location(), DbAccess::ReadWrite, DbTables::Setup, error);
    QVERIFY2(connection, qPrintable(error.text));
    QVERIFY2(connection->begin(error), qPrintable(error.text));
    QVERIFY(connection->exec(QStringLiteral("insert into setup (code, nm) values (2, 'ours')"), {}, error));
    QVERIFY2(connection->commit(error), qPrintable(error.text));
}

void TestDbEngine::silentServerFailsWithinSeconds()
{
    ORTIVUE_REQUIRE_BACKEND(Backend::Postgres);
    TestDatabase db(Backend::Postgres);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbEngine engine;
    DbError error;
    QVERIFY2(engine.create(db.location(), DbTables::Register, error), qPrintable(error.text));
    auto connection = engine.open(db.location(), DbAccess::ReadWrite, DbTables::Register, error);
    QVERIFY2(connection, qPrintable(error.text));
    QSqlQuery query;
    QVERIFY(connection->exec(query, QStringLiteral("select pg_backend_pid()"), {}, error) && query.next());
    const qint64 backend = query.value(0).toLongLong();
    query = QSqlQuery();
    // The server process stops answering, as a frozen host or a cut network would.
    if (::kill(pid_t(backend), SIGSTOP) != 0)
        QSKIP("the test may not stop the server process");
    QElapsedTimer waited;
    waited.start();
    const bool answered = connection->exec(QStringLiteral("select count(*) from capture"), {}, error);
    const qint64 elapsed = waited.elapsed();
    ::kill(pid_t(backend), SIGCONT);
    QVERIFY(!answered);
    QVERIFY(!error.text.isEmpty());
    QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
    connection.reset();
    // The dead connection is not handed out again.
    auto next = engine.open(db.location(), DbAccess::ReadWrite, DbTables::Register, error);
    QVERIFY2(next, qPrintable(error.text));
    QVERIFY2(next->exec(QStringLiteral("select count(*) from capture"), {}, error), qPrintable(error.text));
}

QTEST_GUILESS_MAIN(TestDbEngine)
#include "tst_db_engine.moc"
