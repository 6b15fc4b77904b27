#include "history/FileContent.h"
#include "history/HistoryRecords.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbEngine.h"
#include "platform/db/DbError.h"
#include "support/TestDatabase.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace ortivue;

// Two workstations of one clinic keeping the same bytes as a version at the same moment: on a
// PostgreSQL register the second one waits for the first one's transaction and must then
// succeed, not fail on the row the first one just added.
class VersionRaceTest : public QObject {
    Q_OBJECT

private slots:
    void twoWorkstationsKeepTheSameBytesAtOnce()
    {
        ORTIVUE_REQUIRE_BACKEND(test::Backend::Postgres);
        test::TestDatabase database(test::Backend::Postgres);
        QVERIFY2(database.ok(), qPrintable(database.error()));
        DbEngine engine;
        DbError error;
        QVERIFY2(engine.create(database.location(), DbTables::Register, error), qPrintable(error.text));

        const FileContent content{sha256Of("the same picture on two workstations"), 36, {}};
        const QString folder = QStringLiteral("/clinic/pictures");
        auto first = engine.open(database.location(), DbAccess::ReadWrite, DbTables::Register, error);
        QVERIFY2(first && first->begin(error), qPrintable(error.text));
        QVERIFY2(HistoryRecords::recordVersion(*first, folder, content, QStringLiteral("100.202601011"), error),
                 qPrintable(error.text));

        // The second workstation, on its own thread and connection, keeps the same version while
        // the first one's transaction is still open.
        std::atomic<bool> secondDone = false;
        bool secondKept = false;
        QString secondError;
        std::thread second([&] {
            DbEngine ownEngine;
            DbError ownError;
            auto connection = ownEngine.open(database.location(), DbAccess::ReadWrite, DbTables::Register, ownError);
            secondKept = connection && connection->begin(ownError)
                         && HistoryRecords::recordVersion(*connection, folder, content,
                                                          QStringLiteral("200.202601011"), ownError)
                         && connection->commit(ownError);
            secondError = ownError.text;
            connection.reset();
            secondDone = true;
        });

        test::OtherProgram observer(database.location());
        QVERIFY(observer.isOpen());
        // The second insert waits on the first one's row before the first commits.
        QTRY_VERIFY_WITH_TIMEOUT(
            observer.value(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                          "and wait_event_type = 'Lock'"))
                    .toInt()
                == 1,
            20000);
        QVERIFY(!secondDone);
        QVERIFY2(first->commit(error), qPrintable(error.text));
        first.reset();
        second.join();

        QVERIFY2(secondKept, qPrintable(secondError));
        QCOMPARE(observer.value(QStringLiteral("select count(*) from picture_version where sha256 = ?"),
                                {content.sha256})
                     .toInt(),
                 1);
        // The row of the same bytes tells of the later keeping.
        QCOMPARE(observer.value(QStringLiteral("select file from picture_version where sha256 = ?"), {content.sha256})
                     .toString(),
                 QStringLiteral("200.202601011"));
    }
};

QTEST_GUILESS_MAIN(VersionRaceTest)
#include "VersionRaceTest.moc"
