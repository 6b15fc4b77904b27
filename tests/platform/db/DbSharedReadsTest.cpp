#include "platform/db/DbEngine.h"
#include "platform/db/DbSharedReads.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QtTest/QTest>

#include <thread>

using namespace ortivue;
using ortivue::test::OtherProgram;
using ortivue::test::TestDatabase;

namespace {

QString connectionOf(DbEngine& engine, const QString& location, DbAccess access)
{
    DbError error;
    auto connection = engine.open(location, access, DbTables::Setup, error);
    return connection ? connection->database().connectionName() : QString();
}

int setupRows(DbEngine& engine, const QString& location)
{
    DbError error;
    auto connection = engine.open(location, DbAccess::ReadOnly, DbTables::Setup, error);
    QSqlQuery query;
    if (!connection || !connection->exec(query, QStringLiteral("select count(*) from setup"), {}, error) ||
        !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

class DbSharedReadsTest : public QObject {
    Q_OBJECT

private slots:
    void readsShareOneConnectionAndSeeOthersWrites_data() { test::addBackendRows(); }
    void readsShareOneConnectionAndSeeOthersWrites();
    void writesOtherThreadsAndOtherDatabasesOpenTheirOwn_data() { test::addBackendRows(); }
    void writesOtherThreadsAndOtherDatabasesOpenTheirOwn();
};

void DbSharedReadsTest::readsShareOneConnectionAndSeeOthersWrites()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    DbError error;
    QVERIFY2(engine.create(db.location(), DbTables::Setup, error), qPrintable(error.text));
    OtherProgram other(db.location());
    {
        const DbSharedReads reads(engine, db.location());
        // Each handle is dropped before the next open: the connection outlives its borrowers.
        const QString first = connectionOf(engine, db.location(), DbAccess::ReadOnly);
        QVERIFY(!first.isEmpty());
        QCOMPARE(connectionOf(engine, db.location(), DbAccess::ReadOnly), first);
        {
            const DbSharedReads inner(engine, db.location()); // a load within a search
            QCOMPARE(connectionOf(engine, db.location(), DbAccess::ReadOnly), first);
        }
        QCOMPARE(connectionOf(engine, db.location(), DbAccess::ReadOnly), first);

        QCOMPARE(setupRows(engine, db.location()), 0);
        QVERIFY(other.exec(QStringLiteral("insert into setup (code, nm) values (7, 'theirs')")));
        QCOMPARE(setupRows(engine, db.location()), 1);
    }
    // Without the sharing each open is a connection of its own again.
    QCOMPARE(setupRows(engine, db.location()), 1);
}

void DbSharedReadsTest::writesOtherThreadsAndOtherDatabasesOpenTheirOwn()
{
    ORTIVUE_FRESH_DATABASE(db);
    DbEngine engine;
    DbError error;
    const QString sibling = db.siblingLocation(QStringLiteral("sibling"));
    QVERIFY2(engine.create(db.location(), DbTables::Setup, error), qPrintable(error.text));
    QVERIFY2(engine.create(sibling, DbTables::Setup, error), qPrintable(error.text));
    const DbSharedReads reads(engine, db.location());
    const QString shared = connectionOf(engine, db.location(), DbAccess::ReadOnly);
    QVERIFY(!shared.isEmpty());
    const QString writer = connectionOf(engine, db.location(), DbAccess::ReadWrite);
    QVERIFY(!writer.isEmpty());
    QVERIFY(writer != shared);
    const QString elsewhere = connectionOf(engine, sibling, DbAccess::ReadOnly);
    QVERIFY(!elsewhere.isEmpty());
    QVERIFY(elsewhere != shared);
    // A connection serves only the thread that opened it.
    QString onOtherThread;
    std::thread([&] { onOtherThread = connectionOf(engine, db.location(), DbAccess::ReadOnly); }).join();
    QVERIFY(!onOtherThread.isEmpty());
    QVERIFY(onOtherThread != shared);
}

QTEST_GUILESS_MAIN(DbSharedReadsTest)
#include "DbSharedReadsTest.moc"
