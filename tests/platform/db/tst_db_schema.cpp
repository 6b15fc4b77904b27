/*
 * Checks how DbEngine creates, opens, verifies and upgrades each table set on every test backend,
 * using OtherProgram as a second, independent connection that builds the starting tables
 * beforehand and afterwards inspects catalogues, stored versions and, with SQLite, the raw file
 * bytes. Fixture connections live in their own blocks so they are closed before the engine opens,
 * and engine connections are reset before the final inspection. Together the tests pin down these
 * rules: a missing database is reported, not made; only a writable open upgrades the register; a
 * newer version is refused; verification happens once per engine; practice-made patient tables
 * stay untouched; missing tables or columns are named along with the database location.
 */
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

namespace {

// Counts indexes by name in the backend's own catalogue, sqlite_master for SQLite and pg_indexes
// otherwise, so an absent name gives 0 and false.
bool indexExists(OtherProgram& other, Backend backend, const QString& name)
{
    const QString sql = backend == Backend::Sqlite
        ? QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ?")
        : QStringLiteral("select count(*) from pg_indexes where indexname = ?");
    return other.value(sql, {name}).toInt() == 1;
}

// Same pattern for tables; the non-SQLite branch asks information_schema.tables and matches by
// table name alone.
bool tableExists(OtherProgram& other, Backend backend, const QString& name)
{
    const QString sql = backend == Backend::Sqlite
        ? QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?")
        : QStringLiteral("select count(*) from information_schema.tables where table_name = ?");
    return other.value(sql, {name}).toInt() == 1;
}

// Reads the version the engine keeps per table set in ortivue_schema, keyed by
// DbSchema::tableSetName; the upgrade test expects 0 here when the database has no version table
// at all.
int storedVersion(OtherProgram& other, DbTables tables)
{
    return other.value(QStringLiteral("select version from ortivue_schema where tableset = ?"),
                       {DbSchema::tableSetName(tables)})
        .toInt();
}

// The first version of the register, as databases made before the query indexes hold it.
const QStringList registerVersion1 = {
    QStringLiteral("create table capture (\"key\" varchar(35), code varchar(15), ymd varchar(8), picno smallint, "
                   "picnm varchar(10), picmm text, tn1 smallint, tn2 smallint, tn3 smallint, "
                   "tt1 varchar(10), tt2 varchar(10), tt3 varchar(10))"),
    QStringLiteral("create unique index \"key\" on capture (\"key\")"),
};

} // namespace

// Each slot with a _data function runs once per row, and the rows come from test::allBackends() or
// test::addBackendRows(), so those checks run against each backend;
// readOnlyFileOfOursReadsAndStaysUnchanged has no rows and works on a file in a temporary folder.
class TestDbSchema : public QObject {
    Q_OBJECT

private slots:
    void missingDatabaseIsNotCreated_data() { test::addBackendRows(); }
    void missingDatabaseIsNotCreated();
    void createMakesTablesAndIndexes_data();
    void createMakesTablesAndIndexes();
    void olderSchemaIsUpgraded_data();
    void olderSchemaIsUpgraded();
    void newerSchemaIsRefused_data() { test::addBackendRows(); }
    void newerSchemaIsRefused();
    void schemaIsVerifiedOncePerEngine_data() { test::addBackendRows(); }
    void schemaIsVerifiedOncePerEngine();
    void openingLeavesThePracticesTablesAlone_data();
    void openingLeavesThePracticesTablesAlone();
    void readOnlyFileOfOursReadsAndStaysUnchanged();
    void missingTableOrColumnNamesTheDatabase_data();
    void missingTableOrColumnNamesTheDatabase();
};

// Opens a location that was never made, in both access modes on the same engine, and expects
// NotFound each time; with SQLite it also checks that the failed opens left no file at the
// resolved location, since a plain SQLite open would create one.
void TestDbSchema::missingDatabaseIsNotCreated()
{
    ORTIVUE_FRESH_DATABASE(db);
    // A location naming a database nobody made.
    QString missing = db.location() + QStringLiteral("_missing");
    DbEngine engine;
    DbError error;
    for (const DbAccess access : {DbAccess::ReadOnly, DbAccess::ReadWrite}) {
        QVERIFY(!engine.open(missing, access, DbTables::Register, error));
        QCOMPARE(error.number, DbErrorNumber::NotFound);
    }
    if (backend == Backend::Sqlite)
        QVERIFY(!QFileInfo::exists(DbEngine::resolvedLocation(missing)));
}

// Lists, per table set, its main table and the indexes create must make; the register's "key"
// index already exists at version 1, while capture_code_ymd_picno and capture_tn1 only appear
// after an upgrade, as olderSchemaIsUpgraded shows.
void TestDbSchema::createMakesTablesAndIndexes_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<DbTables>("tables");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("indexes");
    for (const Backend backend : test::allBackends()) {
        QTest::newRow(test::rowTag(backend, "setup"))
            << backend << DbTables::Setup << "setup" << QStringList{"Code"};
        QTest::newRow(test::rowTag(backend, "register"))
            << backend << DbTables::Register << "capture"
            << QStringList{"key", "capture_code_ymd_picno", "capture_tn1"};
        QTest::newRow(test::rowTag(backend, "patients")) << backend << DbTables::Patients << "person"
                                                         << QStringList{"code", "person_nm"};
        QTest::newRow(test::rowTag(backend, "waiting list"))
            << backend << DbTables::WaitingList << "list" << QStringList{"list_ymd"};
    }
}

// Creates each table set from nothing, then checks through an independent connection that the main
// table, every listed index and the latest version row are all there.
void TestDbSchema::createMakesTablesAndIndexes()
{
    ORTIVUE_FRESH_DATABASE(db);
    QFETCH(DbTables, tables);
    QFETCH(QString, table);
    QFETCH(QStringList, indexes);

    DbEngine engine;
    DbError error;
    QVERIFY2(engine.create(db.location(), tables, error), qPrintable(error.text));
    // With SQLite the database is a file named after the location plus ".db".
    if (backend == Backend::Sqlite)
        QVERIFY(QFileInfo::exists(db.location() + QStringLiteral(".db")));

    OtherProgram other(db.location());
    QVERIFY(tableExists(other, backend, table));
    for (const QString& index : std::as_const(indexes))
        QVERIFY2(indexExists(other, backend, index), qPrintable(index));
    // create stores the latest version directly, not 1, so a new database starts out current.
    QCOMPARE(storedVersion(other, tables), DbSchema::latestVersion(tables));
    // Another engine (another workstation) opens the made database without complaint.
    DbEngine second;
    QVERIFY2(second.open(db.location(), DbAccess::ReadOnly, tables, error), qPrintable(error.text));
}

// Four rows per backend: a version-1 register with its version row, or one made by another program
// with no version table, each opened read-only or read-write; upgraded says whether that open must
// bring it to the latest version.
void TestDbSchema::olderSchemaIsUpgraded_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("withVersionTable");
    QTest::addColumn<DbAccess>("access");
    QTest::addColumn<bool>("upgraded");
    for (const Backend backend : test::allBackends()) {
        QTest::newRow(test::rowTag(backend, "version 1, opened to read"))
            << backend << true << DbAccess::ReadOnly << false;
        QTest::newRow(test::rowTag(backend, "version 1, opened to write"))
            << backend << true << DbAccess::ReadWrite << true;
        QTest::newRow(test::rowTag(backend, "made by another program, no version, opened to read"))
            << backend << false << DbAccess::ReadOnly << false;
        QTest::newRow(test::rowTag(backend, "made by another program, no version, opened to write"))
            << backend << false << DbAccess::ReadWrite << true;
    }
}

void TestDbSchema::olderSchemaIsUpgraded()
{
    ORTIVUE_FRESH_DATABASE(db);
    QFETCH(bool, withVersionTable);
    QFETCH(DbAccess, access);
    QFETCH(bool, upgraded);
    {
        // The fixture connection lives only in this block, so it is closed before the engine opens
        // the database.
        OtherProgram fixture(db.location());
        QVERIFY2(fixture.isOpen(), qPrintable(fixture.lastError()));
        QStringList script = registerVersion1;
        // Without the version table the register looks as if another program made it, and its
        // stored version reads as 0.
        if (withVersionTable) {
            script << QStringLiteral("create table ortivue_schema (tableset varchar(20) not null primary key, "
                                     "version integer not null)")
                   << QStringLiteral("insert into ortivue_schema values ('register', 1)");
        }
        // One row that must survive any upgrade unchanged; the last check reads it back.
        script << QStringLiteral("insert into capture (\"key\", code, ymd, picno, tn1) "
                                 "values ('20040301^77^1', '77', '20040301', 1, 0)");
        for (const QString& statement : std::as_const(script))
            QVERIFY2(fixture.exec(statement), qPrintable(fixture.lastError()));
    }

    DbEngine engine;
    DbError error;
    auto connection = engine.open(db.location(), access, DbTables::Register, error);
    QVERIFY2(connection, qPrintable(error.text));
    // The engine's connection is released before OtherProgram inspects the result.
    connection.reset();

    // Only a writable open upgrades; a reader reads the older tables as they are.
    OtherProgram other(db.location());
    // For example, a write open of either fixture expects latestVersion, while a read open expects
    // 1 with the version row and 0 without it.
    QCOMPARE(storedVersion(other, DbTables::Register),
             upgraded ? DbSchema::latestVersion(DbTables::Register) : (withVersionTable ? 1 : 0));
    // The two query indexes exist only after an upgrade; version 1 has just the unique "key"
    // index.
    QCOMPARE(indexExists(other, backend, QStringLiteral("capture_code_ymd_picno")), upgraded);
    QCOMPARE(indexExists(other, backend, QStringLiteral("capture_tn1")), upgraded);
    QCOMPARE(other.value(QStringLiteral("select code from capture where \"key\" = '20040301^77^1'")).toString(),
             QStringLiteral("77"));
}

// Makes a current register, then sets its stored version to 99 through another connection, as a
// newer program would leave it.
void TestDbSchema::newerSchemaIsRefused()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine maker;
    DbError error;
    QVERIFY2(maker.create(db.location(), DbTables::Register, error), qPrintable(error.text));
    {
        OtherProgram newer(db.location());
        QVERIFY(newer.exec(QStringLiteral("update ortivue_schema set version = 99 where tableset = 'register'")));
    }
    DbEngine engine;
    // Even with write access the open fails with SchemaTooNew, and the check below shows the
    // stored 99 is left as it was, not lowered.
    QVERIFY(!engine.open(db.location(), DbAccess::ReadWrite, DbTables::Register, error));
    QCOMPARE(error.number, DbErrorNumber::SchemaTooNew);
    OtherProgram other(db.location());
    QCOMPARE(storedVersion(other, DbTables::Register), 99);
}

// The engine that created the register still opens it after capture is dropped behind its back,
// because it does not verify again; the returned connection is discarded at once since only
// success matters. A fresh engine verifies, reports SchemaMissing and does not recreate the table.
void TestDbSchema::schemaIsVerifiedOncePerEngine()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    DbError error;
    QVERIFY2(engine.create(db.location(), DbTables::Register, error), qPrintable(error.text));
    {
        OtherProgram other(db.location());
        QVERIFY(other.exec(QStringLiteral("drop table capture")));
    }
    // The engine trusts what it verified: no catalogue queries on every operation.
    QVERIFY(engine.open(db.location(), DbAccess::ReadWrite, DbTables::Register, error));
    OtherProgram other(db.location());
    // The first engine's open recreated nothing.
    QVERIFY(!tableExists(other, backend, QStringLiteral("capture")));
    // A new engine checks again: the table is gone, which it says, and it makes nothing.
    DbEngine restarted;
    QVERIFY(!restarted.open(db.location(), DbAccess::ReadWrite, DbTables::Register, error));
    QCOMPARE(error.number, DbErrorNumber::SchemaMissing);
    QVERIFY(!tableExists(other, backend, QStringLiteral("capture")));
}

void TestDbSchema::openingLeavesThePracticesTablesAlone_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<DbAccess>("access");
    for (const Backend backend : test::allBackends()) {
        QTest::newRow(test::rowTag(backend, "read")) << backend << DbAccess::ReadOnly;
        QTest::newRow(test::rowTag(backend, "write")) << backend << DbAccess::ReadWrite;
    }
}

// Builds a patients table as a practice's own program would, then opens it in each access mode.
// Unlike the register in olderSchemaIsUpgraded, even a writable open here adds neither the version
// table nor the person_nm index, and with SQLite the file stays byte for byte the same.
void TestDbSchema::openingLeavesThePracticesTablesAlone()
{
    ORTIVUE_FRESH_DATABASE(db);
    QFETCH(DbAccess, access);
    {
        OtherProgram practice(db.location());
        // Only the first statement of the version-1 patients script runs, giving the person table
        // without whatever the rest of the script adds.
        QVERIFY2(practice.exec(DbSchema::upgradeScript(DbTables::Patients, 1).first()), qPrintable(practice.lastError()));
        QVERIFY(practice.exec(QStringLiteral("insert into person (code, nm) values ('7', 'kim')")));
    }
    const QString file = DbEngine::resolvedLocation(db.location());
    QByteArray before;
    // Only SQLite has a file to compare byte for byte; other backends are checked through the
    // catalogue alone.
    if (backend == Backend::Sqlite) {
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        before = bytes.readAll();
    }

    DbEngine engine;
    DbError error;
    auto connection = engine.open(db.location(), access, DbTables::Patients, error);
    QVERIFY2(connection, qPrintable(error.text));
    QSqlQuery query;
    // A query by code proves the engine really reads the practice's row, not merely that the open
    // succeeded.
    QVERIFY(connection->exec(query, QStringLiteral("select nm from person where code = ?"), {QStringLiteral("7")}, error));
    QVERIFY(query.next());
    // The active query is replaced before the connection is reset, so nothing still uses the
    // connection when it closes.
    query = QSqlQuery();
    connection.reset();

    OtherProgram other(db.location());
    QVERIFY(!tableExists(other, backend, QStringLiteral("ortivue_schema")));
    QVERIFY(!indexExists(other, backend, QStringLiteral("person_nm")));
    if (backend == Backend::Sqlite) {
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        QVERIFY(bytes.readAll() == before);
    }
}

void TestDbSchema::readOnlyFileOfOursReadsAndStaysUnchanged()
{
    // A register file the user may only read, made before the version table existed.
    test::TempFolder folder;
    const QString location = folder.file(QStringLiteral("capture"));
    {
        OtherProgram fixture(location);
        for (const QString& statement : registerVersion1)
            QVERIFY2(fixture.exec(statement), qPrintable(fixture.lastError()));
        QVERIFY(fixture.exec(QStringLiteral("insert into capture (\"key\", code) values ('k', '77')")));
    }
    const QString file = DbEngine::resolvedLocation(location);
    // Takes away every write permission, leaving only read for owner, group and others.
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QFile bytes(file);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    // Snapshot of the file before the engine touches it.
    const QByteArray before = bytes.readAll();
    bytes.close();

    DbEngine engine;
    DbError error;
    // A read-only open of a version-1 register with no version table must read it as it is, adding
    // no version table and no indexes.
    auto connection = engine.open(location, DbAccess::ReadOnly, DbTables::Register, error);
    QVERIFY2(connection, qPrintable(error.text));
    QSqlQuery query;
    QVERIFY(connection->exec(query, QStringLiteral("select code from capture"), {}, error));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("77"));
    query = QSqlQuery();
    connection.reset();
    // bytes was closed after the snapshot, so it is reopened to read the file again.
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    QVERIFY(bytes.readAll() == before);
}

// Each row builds one wrong schema and names, in quotes as the error text shows it, what the
// engine must report: the missing main table for setup and register, the nm column for patients,
// and tt3 for a capture table that stops at tt2.
void TestDbSchema::missingTableOrColumnNamesTheDatabase_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<DbTables>("tables");
    QTest::addColumn<DbAccess>("access");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("named");
    for (const Backend backend : test::allBackends()) {
        QTest::newRow(test::rowTag(backend, "setup store without its table"))
            << backend << DbTables::Setup << DbAccess::ReadOnly << "create table other (x integer)" << "'setup'";
        QTest::newRow(test::rowTag(backend, "register without its table, opened to write"))
            << backend << DbTables::Register << DbAccess::ReadWrite << "create table other (x integer)" << "'capture'";
        QTest::newRow(test::rowTag(backend, "patient table without the name"))
            << backend << DbTables::Patients << DbAccess::ReadWrite << "create table person (code varchar(15), ymd varchar(8))"
            << "'nm'";
        QTest::newRow(test::rowTag(backend, "register without a title column"))
            << backend << DbTables::Register << DbAccess::ReadWrite
            << "create table capture (\"key\" varchar(35), code varchar(15), ymd varchar(8), picno smallint, "
               "picnm varchar(10), picmm text, tn1 smallint, tn2 smallint, tn3 smallint, tt1 varchar(10), "
               "tt2 varchar(10))"
            << "'tt3'";
    }
}

void TestDbSchema::missingTableOrColumnNamesTheDatabase()
{
    ORTIVUE_FRESH_DATABASE(db);
    QFETCH(DbTables, tables);
    QFETCH(DbAccess, access);
    QFETCH(QString, fixture);
    QFETCH(QString, named);
    {
        OtherProgram other(db.location());
        QVERIFY2(other.exec(fixture), qPrintable(other.lastError()));
    }
    DbEngine engine;
    DbError error;
    QVERIFY(!engine.open(db.location(), access, tables, error));
    QCOMPARE(error.number, DbErrorNumber::SchemaMissing);
    // The text must carry both the quoted name and the resolved location, so it says which
    // database lacks what.
    QVERIFY2(error.text.contains(named) && error.text.contains(DbEngine::resolvedLocation(db.location())),
             qPrintable(error.text));
    OtherProgram other(db.location());
    // A failed open must not have started a version table.
    QVERIFY(!tableExists(other, backend, QStringLiteral("ortivue_schema")));
    // When the named item is the main table itself, that table must still be absent, so the engine
    // did not create it; when a column is named, the fixture's table exists and the second test
    // passes instead, e.g. 'tt3' does not contain "capture".
    QVERIFY(!tableExists(other, backend, DbSchema::mainTable(tables)) || !named.contains(DbSchema::mainTable(tables)));
}

QTEST_GUILESS_MAIN(TestDbSchema)
#include "tst_db_schema.moc"
